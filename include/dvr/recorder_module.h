/*
 * dvr/recorder_module.h - the five exports of a recorder module.
 *
 * A recorder module writes live video to disk. The live library resolves its
 * functions by name from the module handle the host passes to LiveDllInitial;
 * the playback library loads the module itself as "Capturo.dll" (found as
 * libCapturo.so). A missing module or function makes the caller skip the call.
 * All numbers are 32-bit; each function returns a 32-bit integer.
 */
#ifndef DVR_RECORDER_MODULE_H
#define DVR_RECORDER_MODULE_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The module name the playback library loads. */
#define DVR_RECORDER_MODULE_NAME "Capturo.dll"

/* Length of the path buffer GetFileName fills. */
#define DVR_RECORDER_FILE_NAME_SIZE 496

/* After each successful new login. mode: 1, 0 or 2 for recording mode 0, 1 or
 * any other value. The result is not used. */
typedef int (*DvrRecInitialFn)(int session, const char* deviceAddress, const char* recordingName, int mode);

/* For each piece of recording data the live library passes on. bitsRecord
 * and the two state bytes are valid only during the call. */
typedef int (*DvrGetBitsImageHandleFn)(int session, void* recordingData, void* bitsRecord,
                                       unsigned char* recordingState);

/* For each live picture shown; the result becomes the picture's recording state. */
typedef int (*DvrIsRecordingFn)(int session);

/* After the device's title was changed. The result is not used. */
typedef int (*DvrUpdateTitleFn)(int session, const char* title);

/* Before a recorded file is opened. Nonzero: buffer (DVR_RECORDER_FILE_NAME_SIZE
 * bytes) holds the path of the file being recorded for that play slot index. */
typedef int (*DvrGetFileNameFn)(int slotIndex, char* buffer);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_RECORDER_MODULE_H */
