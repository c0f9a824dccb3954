/*
 * dvr/recording_media.h - the recording media format: what a ".qiv" data file
 * holds, what its ".idx" index and ".grp" group files hold, and the frame
 * record that the stream engine hands to the recorder module as recording data.
 *
 * One format serves three writers and readers: the recorder module writes it
 * from live recording data, the stream engine's playback side reads it, and the
 * device simulator keeps its own recordings in it. It is a public format, not
 * any library's internal, so every one of them takes it from this header.
 *
 * Data file (".qiv"): an 80-byte DvrRecordingHeader, then frame records back to
 * back until the end of the file. A frame record is a DvrMediaFrameHeader
 * followed by payloadLength bytes of compressed media exactly as it came from
 * the device (one JPEG picture, one H.264 access unit, a block of G.711 mu-law
 * samples). A reader that meets a record whose magic, header size or length is
 * wrong, or whose payload does not match its checksum, stops there: everything
 * before it is intact.
 *
 * Time: every frame carries stampMs, milliseconds after the header's start
 * time. The header's first and last stamps are the stamps of the first and last
 * frame written, so the recording lasts lastStamp - firstStamp milliseconds.
 *
 * Index file (".idx", beside the data file): one 36-byte DvrIndexRecord per
 * second of recording, in order, no header. Each points at the frame record
 * from which that second can be decoded: its first key frame, or the last key
 * frame before it when key frames are further apart than a second.
 *
 * Group file (".grp"): an 8-byte DvrGroupHeader naming how many parts a split
 * recording has; part 0 is base.qiv, part k is base_k.qiv, each with its index.
 *
 * Recording data (the live interface's bits record points at it): one complete
 * frame record, header and payload contiguous, valid only during the call. A
 * recorder appends it to the data file as it is.
 *
 * All multi-byte fields are little-endian; the structures have no padding.
 */
#ifndef DVR_RECORDING_MEDIA_H
#define DVR_RECORDING_MEDIA_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Data file header (80 bytes) ------------------------------------------------- */

/* "QIVDATA1" in the first eight bytes. */
#define DVR_RECORDING_MAGIC "QIVDATA1"
#define DVR_RECORDING_MAGIC_SIZE 8
#define DVR_RECORDING_HEADER_SIZE 80

/* Stream kinds (header byte 58). Kinds 3, 4, 5, 6 and 8 carry audio. */
#define DVR_STREAM_KIND_MJPEG 2        /* MJPEG video only */
#define DVR_STREAM_KIND_MJPEG_AUDIO 4  /* MJPEG video and G.711 mu-law audio */
#define DVR_STREAM_KIND_H264 7         /* H.264 video only */
#define DVR_STREAM_KIND_H264_AUDIO 8   /* H.264 video and G.711 mu-law audio */

typedef struct DvrRecordingHeader {
  char magic[DVR_RECORDING_MAGIC_SIZE]; /* DVR_RECORDING_MAGIC */
  SYSTEMTIME startTime;                 /* device time of stamp 0 */
  SYSTEMTIME endTime;                   /* device time of the last frame written */
  uint32_t firstStamp;                  /* stampMs of the first frame */
  uint32_t lastStamp;                   /* stampMs of the last frame */
  uint16_t width;                       /* picture size of the video, pixels */
  uint16_t height;
  uint16_t framesPerSecond;             /* the device's nominal rate, 0 if unknown */
  uint8_t channel;                      /* device channel recorded, 0 if unknown */
  uint8_t partNumber;                   /* k of base_k.qiv, 0 for the first part */
  uint16_t reserved1;                   /* 0 */
  uint8_t streamKind;                   /* DVR_STREAM_KIND_... */
  uint8_t reserved2[21];                /* 0 */
} DvrRecordingHeader;

/* ---- Frame record ---------------------------------------------------------------- */

/* "QVF1" read as a little-endian 32-bit number. */
#define DVR_MEDIA_FRAME_MAGIC 0x31465651u
#define DVR_MEDIA_FRAME_HEADER_SIZE 24
/* Largest payload a reader accepts; anything larger is damage. */
#define DVR_MEDIA_FRAME_MAX_PAYLOAD (8u * 1024u * 1024u)

#define DVR_MEDIA_KIND_VIDEO 1
#define DVR_MEDIA_KIND_AUDIO 2

#define DVR_MEDIA_CODEC_MJPEG 1  /* one baseline JPEG picture */
#define DVR_MEDIA_CODEC_H264 2   /* one access unit, Annex B start codes */
#define DVR_MEDIA_CODEC_MULAW 3  /* G.711 mu-law, 8000 samples a second, mono */

#define DVR_MEDIA_FLAG_KEY_FRAME 0x01 /* decodable without earlier frames */

typedef struct DvrMediaFrameHeader {
  uint32_t magic;         /* DVR_MEDIA_FRAME_MAGIC */
  uint8_t kind;           /* DVR_MEDIA_KIND_... */
  uint8_t codec;          /* DVR_MEDIA_CODEC_... */
  uint8_t flags;          /* DVR_MEDIA_FLAG_... */
  uint8_t headerSize;     /* DVR_MEDIA_FRAME_HEADER_SIZE */
  uint32_t stampMs;       /* milliseconds after the recording's start time */
  uint32_t payloadLength; /* bytes of media after this header */
  uint32_t payloadCrc32;  /* CRC-32 of the payload (the zlib / IEEE 802.3 polynomial) */
  uint16_t channel;       /* device channel, 1.. ; 0 if unknown */
  uint16_t reserved;      /* 0 */
} DvrMediaFrameHeader;

/* ---- Index record (36 bytes) ----------------------------------------------------- */

typedef struct DvrIndexRecord {
  uint32_t stampMs;       /* stampMs of the frame record pointed at */
  uint32_t offset;        /* byte offset of that frame record in the data file */
  uint32_t frameNumber;   /* count of video frames before it in the file */
  uint32_t reserved1;     /* 0 */
  SYSTEMTIME time;        /* the second this record stands for (milliseconds 0) */
  uint32_t reserved2;     /* 0 */
} DvrIndexRecord;

/* ---- Group file (8 bytes) -------------------------------------------------------- */

/* "QGRP" read as a little-endian 32-bit number. */
#define DVR_GROUP_MAGIC 0x50524751u

typedef struct DvrGroupHeader {
  uint32_t magic;         /* DVR_GROUP_MAGIC */
  int32_t partCount;      /* parts base.qiv, base_1.qiv, ... base_(n-1).qiv */
} DvrGroupHeader;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_RECORDING_MEDIA_H */
