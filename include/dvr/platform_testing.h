/*
 * dvr/platform_testing.h - the test-only entry points of libdvrplatform.so.
 *
 * For the tests of the libraries and the platform, never for a host: they
 * select and drive a fake wave-out device (which plays nothing and completes
 * buffers only when told) and count the live memory blocks, so that a test
 * sees what a library asked of the audio output and who freed what. They live
 * in the production library because the fake device must stand behind the
 * same waveOut* calls, and the counts behind the same allocators, that the
 * libraries use.
 */
#ifndef DVR_PLATFORM_TESTING_H
#define DVR_PLATFORM_TESTING_H

#include "dvr/platform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the fake audio device has seen since TEST_WaveOutFakeClear. */
typedef struct DvrFakeWaveState {
  UINT opens;           /* successful waveOutOpen calls */
  UINT closes;          /* successful waveOutClose calls */
  UINT resets;          /* waveOutReset calls */
  UINT writes;          /* buffers written */
  UINT queued;          /* buffers written and not yet completed */
  UINT volumeSets;      /* waveOutSetVolume calls on an open fake device */
  DWORD volume;         /* the last volume set */
  BOOL isOpen;          /* a fake device is open now */
  WAVEFORMATEX format;  /* the format of the last successful open */
  uint64_t bytesWritten;
} DvrFakeWaveState;

/* Nonzero: later waveOutOpen calls open the fake device instead of ALSA. */
DVR_EXPORT void TEST_WaveOutUseFake(BOOL useFake);
/* Nonzero: fake opens fail with MMSYSERR_NODRIVER. */
DVR_EXPORT void TEST_WaveOutFakeFailOpen(BOOL fail);
/* Completes up to count of the oldest queued fake buffers (of the device
 * opened first, then the next), raising WOM_DONE for each on the calling
 * thread. Returns how many were completed. */
DVR_EXPORT UINT TEST_WaveOutFakeComplete(UINT count);
DVR_EXPORT void TEST_WaveOutFakeState(DvrFakeWaveState* state);
/* Clears the record to zero; isOpen and queued keep describing the devices
 * open now (they are not closed, nor their queues emptied). */
DVR_EXPORT void TEST_WaveOutFakeClear(void);
/* The ALSA device name later opens use; NULL restores "default". */
DVR_EXPORT void TEST_WaveOutSetAlsaDevice(const char* name);

/* Live GlobalAlloc and HeapAlloc blocks, to check who frees what. */
DVR_EXPORT size_t TEST_GlobalBlocksLive(void);
DVR_EXPORT size_t TEST_HeapBlocksLive(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_PLATFORM_TESTING_H */
