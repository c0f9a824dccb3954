// Layouts of the recording media format: data file header, frame record
// header, index record and group file header.
#include "abi/layout_check.h"
#include "dvr/recording_media.h"

// Compile-time checks hold the records of recording, index and group files to fixed positions;
// these bytes are stored, so a shifted member would make existing files read wrongly.
DVR_CHECK_SIZE(DvrRecordingHeader, DVR_RECORDING_HEADER_SIZE);
DVR_CHECK_OFFSET(DvrRecordingHeader, startTime, 8);
DVR_CHECK_OFFSET(DvrRecordingHeader, endTime, 24);
DVR_CHECK_OFFSET(DvrRecordingHeader, firstStamp, 40);
DVR_CHECK_OFFSET(DvrRecordingHeader, lastStamp, 44);
DVR_CHECK_OFFSET(DvrRecordingHeader, width, 48);
DVR_CHECK_OFFSET(DvrRecordingHeader, streamKind, 58);
DVR_CHECK_OFFSET(DvrRecordingHeader, reserved2, 59);

DVR_CHECK_SIZE(DvrMediaFrameHeader, DVR_MEDIA_FRAME_HEADER_SIZE);
DVR_CHECK_OFFSET(DvrMediaFrameHeader, stampMs, 8);
DVR_CHECK_OFFSET(DvrMediaFrameHeader, payloadLength, 12);
DVR_CHECK_OFFSET(DvrMediaFrameHeader, payloadCrc32, 16);
DVR_CHECK_OFFSET(DvrMediaFrameHeader, channel, 20);

// Index records follow one another without gaps, so record n starts at byte 36 * n, the third at
// 72. The time fills bytes 16 to 32.
DVR_CHECK_SIZE(DvrIndexRecord, 36);
DVR_CHECK_OFFSET(DvrIndexRecord, offset, 4);
DVR_CHECK_OFFSET(DvrIndexRecord, time, 16);
DVR_CHECK_OFFSET(DvrIndexRecord, reserved2, 32);

DVR_CHECK_SIZE(DvrGroupHeader, 8);
DVR_CHECK_OFFSET(DvrGroupHeader, partCount, 4);
