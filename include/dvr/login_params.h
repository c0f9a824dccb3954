/*
 * dvr/login_params.h - the login parameter block.
 *
 * The 1160-byte record of one device: its address, port, user, password and
 * options. The host fills it and hands it to Login, which copies it; the live
 * library keeps it as the first part of each session record, and the log
 * database stores address-book entries in the same layout. Numbers are
 * little-endian; texts are NUL-terminated within their fields.
 */
#ifndef DVR_LOGIN_PARAMS_H
#define DVR_LOGIN_PARAMS_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DVR_LOGIN_TEXT_SIZE 32

/* The host fills statusOnly, connectOption1..connectOption2, httpPort,
 * address, userName and password before a new login; the library rebuilds
 * the rest. */
typedef struct DvrLoginParams {
  uint8_t reserved0[4];
  int32_t statusOnly;            /* nonzero: the session carries only event notices */
  uint8_t reserved8[2];
  uint8_t connectOption1;        /* handed to the engine; 0 after the engine reports code -2 */
  uint8_t recordingMode;         /* 0, 1 or other */
  uint8_t audioWanted;           /* 1: the session should carry audio */
  uint8_t connectOption2;        /* handed to the engine; the engine's value is written back */
  uint8_t devicePropertyByte2;
  uint8_t devicePropertyByte1;
  uint8_t recordingModeCopy;
  uint8_t reserved17;
  uint8_t imageFlip;
  uint8_t reserved19;
  uint16_t httpPort;
  uint8_t pixelFormat;           /* output pixel format agreed with the engine */
  uint8_t reserved23;
  char address[DVR_LOGIN_TEXT_SIZE];  /* host name or dotted address */
  char userName[DVR_LOGIN_TEXT_SIZE];
  char password[DVR_LOGIN_TEXT_SIZE];
  uint8_t reserved120[10];
  uint8_t titleShow;
  uint8_t titlePosition;         /* 0 none, 1 upper left, 2 upper right, 3 lower left, 4 lower right */
  uint16_t deviceType;
  uint8_t ptzChannelFlag;
  uint8_t currentChannel;
  char cameraTitle[DVR_LOGIN_TEXT_SIZE];
  int32_t deviceValue;           /* fourth number of the connect block's device value text */
  int32_t viewKind;              /* 0..7 */
  int32_t viewValue;
  uint8_t reserved180[980];
} DvrLoginParams;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_LOGIN_PARAMS_H */
