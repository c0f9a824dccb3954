// Layouts of the shared records: date-time, status records, login block,
// wave format and the engine operation tables.
#include "abi/layout_check.h"
#include "dvr/login_params.h"
#include "dvr/platform.h"
#include "dvr/recorder_module.h"
#include "dvr/status_records.h"
#include "dvr/stream_engine.h"
#include "dvr/wave_format.h"

// Compile-time assertions pin the sizes and member offsets of the shared records, so that a moved
// or resized member stops the build instead of being read from the wrong place. Plain records are
// measured in bytes, while the operation tables are measured in addresses, which lets one set of
// slot numbers serve 32-bit and 64-bit targets. Nothing here runs.
DVR_CHECK_SIZE(SYSTEMTIME, 16);
DVR_CHECK_OFFSET(SYSTEMTIME, wDayOfWeek, 4);
DVR_CHECK_OFFSET(SYSTEMTIME, wMilliseconds, 14);

// filePath has 260 bytes before the next checked member (4 to 264). From 280 on the date-times lie
// 16 bytes apart, the size asserted for SYSTEMTIME: 280, 296, 312, then devicePercent at 328.
DVR_CHECK_SIZE(DvrDownloadStatus, 332);
DVR_CHECK_OFFSET(DvrDownloadStatus, filePath, 4);
DVR_CHECK_OFFSET(DvrDownloadStatus, totalTime, 264);
DVR_CHECK_OFFSET(DvrDownloadStatus, serverTimeNormal, 280);
DVR_CHECK_OFFSET(DvrDownloadStatus, serverTimeFirst, 296);
DVR_CHECK_OFFSET(DvrDownloadStatus, serverTimeEnd, 312);
DVR_CHECK_OFFSET(DvrDownloadStatus, devicePercent, 328);

DVR_CHECK_SIZE(DvrEventNotice, 52);
DVR_CHECK_OFFSET(DvrEventNotice, eventTime, 32);
DVR_CHECK_OFFSET(DvrEventNotice, channelMask, 48);
DVR_CHECK_OFFSET(DvrEventNotice, channelMaskPresent, 50);
DVR_CHECK_OFFSET(DvrEventNotice, reserved2, 51);

DVR_CHECK_SIZE(DvrWaveFormat, 20);
DVR_CHECK_OFFSET(DvrWaveFormat, samplesPerSec, 4);
DVR_CHECK_OFFSET(DvrWaveFormat, avgBytesPerSec, 8);
DVR_CHECK_OFFSET(DvrWaveFormat, blockAlign, 12);
DVR_CHECK_OFFSET(DvrWaveFormat, bitsPerSample, 14);
DVR_CHECK_OFFSET(DvrWaveFormat, extra, 16);

// The members from 10 to 16 start one byte apart, so widening one of them shifts those after it
// and fails here. The address and the user name have 32 bytes each: 24 to 56 and 56 to 88.
DVR_CHECK_SIZE(DvrLoginParams, 1160);
DVR_CHECK_OFFSET(DvrLoginParams, statusOnly, 4);
DVR_CHECK_OFFSET(DvrLoginParams, connectOption1, 10);
DVR_CHECK_OFFSET(DvrLoginParams, recordingMode, 11);
DVR_CHECK_OFFSET(DvrLoginParams, audioWanted, 12);
DVR_CHECK_OFFSET(DvrLoginParams, connectOption2, 13);
DVR_CHECK_OFFSET(DvrLoginParams, devicePropertyByte2, 14);
DVR_CHECK_OFFSET(DvrLoginParams, devicePropertyByte1, 15);
DVR_CHECK_OFFSET(DvrLoginParams, recordingModeCopy, 16);
DVR_CHECK_OFFSET(DvrLoginParams, imageFlip, 18);
DVR_CHECK_OFFSET(DvrLoginParams, httpPort, 20);
DVR_CHECK_OFFSET(DvrLoginParams, pixelFormat, 22);
DVR_CHECK_OFFSET(DvrLoginParams, address, 24);
DVR_CHECK_OFFSET(DvrLoginParams, userName, 56);
DVR_CHECK_OFFSET(DvrLoginParams, password, 88);
DVR_CHECK_OFFSET(DvrLoginParams, titleShow, 130);
DVR_CHECK_OFFSET(DvrLoginParams, titlePosition, 131);
DVR_CHECK_OFFSET(DvrLoginParams, deviceType, 132);
DVR_CHECK_OFFSET(DvrLoginParams, ptzChannelFlag, 134);
DVR_CHECK_OFFSET(DvrLoginParams, currentChannel, 135);
DVR_CHECK_OFFSET(DvrLoginParams, cameraTitle, 136);
DVR_CHECK_OFFSET(DvrLoginParams, deviceValue, 168);
DVR_CHECK_OFFSET(DvrLoginParams, viewKind, 172);
DVR_CHECK_OFFSET(DvrLoginParams, viewValue, 176);
DVR_CHECK_OFFSET(DvrLoginParams, reserved180, 180);

// The operation tables: slot k sits at k addresses from the start.
#define DVR_CHECK_SLOT(table, member, slot) \
  static_assert(offsetof(table, member) == (slot) * sizeof(void*), #table "." #member " slot")
// An operation is found by its position, so an entry inserted or removed would send later calls to
// another function. Slot 7 is byte 28 with 4-byte addresses and byte 56 with 8-byte ones.
DVR_CHECK_SLOT(DvrLiveEngineVtbl, registerCallbacks, 7);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, connect, 8);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, startStream, 10);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, disconnect, 11);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, switchDisplay, 13);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, control, 14);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, broadcastSearch, 16);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, scaleImage, 17);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, cameraCommand, 19);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, deviceProperty, 21);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, cgiRequest, 24);
DVR_CHECK_SLOT(DvrLiveEngineVtbl, convertFrame, 26);
// Slot 26 is the last one, so an entry appended after it fails this check.
DVR_CHECK_SIZE(DvrLiveEngineVtbl, 27 * sizeof(void*));
// The two tables agree on slot 7 but not beyond: switchDisplay is slot 13 in the live table and
// slot 14 here.
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, registerCallbacks, 7);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, openFile, 8);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, closeFile, 9);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, playControl, 11);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, switchDisplay, 14);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, startDownload, 21);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, downloadPlayControl, 22);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, stopDownload, 23);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, adjust, 24);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, downloadAdjust, 25);
DVR_CHECK_SLOT(DvrPlaybackEngineVtbl, downloadSwitchDisplay, 27);
DVR_CHECK_SIZE(DvrPlaybackEngineVtbl, 28 * sizeof(void*));
DVR_CHECK_SIZE(DvrLiveCallbacks, 4 * sizeof(void*));
DVR_CHECK_SIZE(DvrPlaybackCallbacks, 3 * sizeof(void*));

#if DVR_ABI32
// The record holds addresses, so 32 bytes is right for 4-byte addresses alone.
DVR_CHECK_SIZE(WAVEHDR, 32);
#endif
