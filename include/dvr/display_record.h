/*
 * dvr/display_record.h - the record a host's display callback receives.
 *
 * Both the live library (a decoded live picture, with the texts to draw over
 * it) and the playback library (a recorded picture, with its slot's caption)
 * hand pictures to the host in this one record type, so that one callback can
 * draw both. 1124 bytes on a 32-bit target. Fields not described are 0; texts
 * are NUL-terminated, and a carriage return (13) in a text starts a new line.
 * The record and everything it points to are valid only during the call.
 */
#ifndef DVR_DISPLAY_RECORD_H
#define DVR_DISPLAY_RECORD_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The title position values (DvrDisplayRecord.titlePosition, DvrLoginParams.titlePosition). */
#define DVR_TITLE_NONE 0
#define DVR_TITLE_UPPER_LEFT 1
#define DVR_TITLE_UPPER_RIGHT 2
#define DVR_TITLE_LOWER_LEFT 3
#define DVR_TITLE_LOWER_RIGHT 4

#define DVR_DISPLAY_CAMERAS 16

typedef struct DvrDisplayRecord {
  int32_t fromLive;              /* 1 from the live library, 0 from playback */
  const char* name;              /* live: the session's name; playback: the slot's caption */
  uint8_t reserved8[4];
  const void* pixels;            /* the picture; live: the converted frame when it was converted */
  uint8_t reserved16[188];
  int32_t width;
  int32_t height;
  int32_t one212;                /* always 1 */
  uint8_t reserved216[4];
  int32_t one220;                /* always 1 */
  int32_t recordingState;        /* live: the recorder module's IsRecording; 0 without one */
  uint8_t reserved228[8];
  int32_t pictureByte1;
  int32_t infoTextPresent;
  char infoText[64];             /* when infoTextPresent */
  int32_t titlePosition;         /* DVR_TITLE_... */
  char overlayText[128];         /* camera title and extra text, or a DVR's date and time */
  int32_t pictureByte2;
  uint8_t reserved444[24];
  char titleText[96];            /* a DVR's camera titles or channel label */
  uint8_t reserved564[32];
  char cameraTitles[DVR_DISPLAY_CAMERAS][32]; /* DVR types 39 and 40: camera 1 first */
  int32_t pictureByte3;
  uint8_t reserved1112[9];
  uint8_t viewKind;
  uint8_t viewValue;
  uint8_t reserved1123;
} DvrDisplayRecord;

/* A display callback: runs on an engine thread and must not call back into
 * the library that calls it; the result is not used. */
typedef int (*DvrDisplayCallback)(void* user, const DvrDisplayRecord* record);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_DISPLAY_RECORD_H */
