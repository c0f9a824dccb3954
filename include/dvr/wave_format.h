/*
 * dvr/wave_format.h - the 20-byte wave format carried with PCM audio blocks.
 */
#ifndef DVR_WAVE_FORMAT_H
#define DVR_WAVE_FORMAT_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 20 bytes. The last four bytes travel with the format but are never compared. */
typedef struct DvrWaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint8_t extra[4];
} DvrWaveFormat;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_WAVE_FORMAT_H */
