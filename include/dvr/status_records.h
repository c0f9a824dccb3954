/*
 * dvr/status_records.h - records filled from the engine's status texts.
 *
 * The stream engine reports downloads, repairs, events and file ends as short
 * key=value texts. The libraries parse them into these records, which reach
 * the host: the download status record as posted copies and through
 * PlaybackGetDownloadInfo, the event notice record as a posted notice. Their
 * layouts are fixed (little-endian, no padding).
 */
#ifndef DVR_STATUS_RECORDS_H
#define DVR_STATUS_RECORDS_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DVR_PATH_SIZE 260

/* Download progress of one download. 332 bytes. */
typedef struct DvrDownloadStatus {
  uint8_t status;              /* result code of the last status text (0..7) */
  uint8_t reserved1[3];        /* 0 */
  char filePath[DVR_PATH_SIZE];/* file now being downloaded, NUL-terminated */
  SYSTEMTIME totalTime;        /* "Download.TotalTime" */
  SYSTEMTIME serverTimeNormal; /* "Server.Time" while the status is normal */
  SYSTEMTIME serverTimeFirst;  /* "Server.Time" of the first file */
  SYSTEMTIME serverTimeEnd;    /* "Server.Time" of the end */
  int32_t devicePercent;       /* "DVR.Percent", in percent */
} DvrDownloadStatus;

/* One event reported by a device. 52 bytes. */
typedef struct DvrEventNotice {
  uint8_t reserved1[32];       /* 0 */
  SYSTEMTIME eventTime;        /* "Time" or "Server.Time" */
  uint16_t channelMask;        /* "Channel": bit n-1 = channel n */
  uint8_t channelMaskPresent;  /* 1 once a "Channel" line was read */
  uint8_t reserved2;           /* 0 */
} DvrEventNotice;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_STATUS_RECORDS_H */
