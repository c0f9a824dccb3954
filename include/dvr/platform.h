/*
 * dvr/platform.h - the platform layer (libdvrplatform.so).
 *
 * The viewer's libraries notify their host through window messages, hand the
 * host memory blocks that the host frees, load each other by module name, read
 * the wall clock as SYSTEMTIME, signal events the host waits on and play sound
 * through a wave-out device. This
 * small shared library provides exactly those services on Linux, under the
 * names the libraries call them by. It is shared (not static) so that the host
 * and every library see one registry of windows and one owner of memory.
 *
 * Threads: every function may be called from any thread. Window queues are not
 * tied to a thread: any thread may post, and any thread may read or wait on a
 * window's queue. There is no per-thread queue, so a NULL window names no
 * queue: posting to it, reading it or waiting on it fails. Each open
 * wave-out device has a writer thread of its own, which raises WOM_DONE; the
 * platform starts no other thread.
 *
 * Safety: the window and event functions, GlobalFree, HeapFree and the waveOut*
 * functions look their handle up in a registry before using it, so they are
 * safe for any value, including windows already destroyed, devices already
 * closed and blocks already freed (they then fail). Window and device handles
 * are never reused within a process.
 *
 * Ownership: a GlobalAlloc block belongs to whoever it is handed to, who frees
 * it with GlobalFree; likewise HeapAlloc blocks with HeapFree. Messages still
 * queued when a window is destroyed are dropped unread, so memory they point
 * to is not freed by the platform.
 *
 * The library also exports a few functions named TEST_... for tests (they
 * select and drive a fake audio device and count live memory blocks); they
 * are declared in dvr/platform_testing.h, not here. Hosts must not call them.
 */
#ifndef DVR_PLATFORM_H
#define DVR_PLATFORM_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Window messages ------------------------------------------------------ */

/* The message a host posts to itself to end its GetMessageA loop. */
#define WM_QUIT 0x0012

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define INFINITE 0xFFFFFFFFu

typedef struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time; /* milliseconds on the monotonic clock when it was posted */
} MSG;

/* Creates a window with an empty message queue. Returns NULL when out of memory. */
DVR_EXPORT HWND DvrCreateWindow(void);

/* Destroys a window: it stops being a window at once, pending messages are
 * dropped and every thread waiting on it wakes. FALSE when hwnd is not a window. */
DVR_EXPORT BOOL DvrDestroyWindow(HWND hwnd);

/* TRUE while hwnd is a live window created by DvrCreateWindow. Any value is safe. */
DVR_EXPORT BOOL IsWindow(HWND hwnd);

/* Appends a message to the window's queue and wakes its readers. Messages
 * from one thread arrive in the order that thread posted them. FALSE when hwnd
 * is not a window or memory ran out (nothing is queued). */
DVR_EXPORT BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* Takes (PM_REMOVE) or copies (PM_NOREMOVE) the oldest message of hwnd whose
 * number lies in [filterMin, filterMax] (both 0: any message; WM_QUIT matches
 * every filter). Never waits. TRUE when a message was found; FALSE also when
 * msg is NULL or hwnd is not a window. */
DVR_EXPORT BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);

/* Waits for and takes the oldest matching message of hwnd (filters as for
 * PeekMessageA). Returns 1 for a message, 0 for WM_QUIT, -1 when msg is NULL,
 * when hwnd is not a window (NULL included) or when it is destroyed while
 * waiting. */
DVR_EXPORT int GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);

/* Waits up to timeoutMs (INFINITE: no limit) until hwnd's queue holds a
 * message of any number; returns at once when one is already queued. TRUE
 * when one is waiting, FALSE on time-out or when hwnd is not (or stops being)
 * a window. */
DVR_EXPORT BOOL DvrWaitMessage(HWND hwnd, DWORD timeoutMs);

/* ---- Memory that crosses a library boundary -------------------------------- */

#define GMEM_FIXED 0x0000u
#define GMEM_ZEROINIT 0x0040u
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define HEAP_ZERO_MEMORY 0x00000008u

/* A fixed block (the handle is the address) that the receiver frees with
 * GlobalFree; zero-filled with GMEM_ZEROINIT. Zero bytes still give a block.
 * NULL when out of memory or for any flag other than GMEM_FIXED and
 * GMEM_ZEROINIT (there are no movable blocks). */
DVR_EXPORT HGLOBAL GlobalAlloc(UINT flags, size_t bytes);

/* Frees a GlobalAlloc block. Returns NULL on success, the argument itself when
 * it is not a live block (nothing is freed). GlobalFree(NULL) returns NULL. */
DVR_EXPORT HGLOBAL GlobalFree(HGLOBAL block);

/* The process heap: one handle for the whole process. */
DVR_EXPORT HANDLE GetProcessHeap(void);

/* A block of the process heap, freed with HeapFree; zero-filled with
 * HEAP_ZERO_MEMORY (other flags are ignored). NULL when out of memory or when
 * heap is not the process heap. */
DVR_EXPORT void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);

/* Frees a HeapAlloc block. TRUE on success and for NULL; FALSE when block is
 * not a live block of the process heap (nothing is freed). */
DVR_EXPORT BOOL HeapFree(HANDLE heap, DWORD flags, void* block);

/* ---- Modules ----------------------------------------------------------------- */

/* Loads a shared library (RTLD_NOW | RTLD_LOCAL). A name "X.dll" (any letter
 * case in ".dll") stands for "libX.so", in the same folder if the name has
 * one; other names are used as they are. A name without a slash is searched
 * as dlopen searches, then in the folder of the library (or program) that
 * called LoadLibraryA (the object its return address lies in: a call in tail
 * position counts as made by the caller's caller). NULL when not found or
 * name is NULL. Loading a module again gives the same handle and needs one
 * more FreeLibrary. */
DVR_EXPORT HMODULE LoadLibraryA(const char* name);

/* The address of an exported symbol, or NULL (also for a NULL module or name).
 * module must come from LoadLibraryA or dlopen. */
DVR_EXPORT FARPROC GetProcAddress(HMODULE module, const char* name);

/* Releases a module loaded by LoadLibraryA. TRUE on success, FALSE for NULL. */
DVR_EXPORT BOOL FreeLibrary(HMODULE module);

/* ---- Clocks -------------------------------------------------------------------- */

/* The present time in UTC, to the millisecond; day of week filled in (0 =
 * Sunday). A NULL argument is ignored. */
DVR_EXPORT void GetSystemTime(SYSTEMTIME* time);

/* The present time in the local time zone (TZ, else the system's), likewise. */
DVR_EXPORT void GetLocalTime(SYSTEMTIME* time);

/* ---- Events --------------------------------------------------------------------- */

/* Wait objects that the host creates and waits on and a library signals. */
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

/* An event, signalled when initialState is nonzero. A manual-reset event stays
 * signalled until ResetEvent; an auto-reset one lets one wait through and
 * becomes unsignalled. securityAttributes and name must be NULL (there are no
 * named events); NULL on failure. */
DVR_EXPORT HANDLE CreateEventA(void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name);
/* FALSE when event is not an open event. Any value is safe. */
DVR_EXPORT BOOL SetEvent(HANDLE event);
DVR_EXPORT BOOL ResetEvent(HANDLE event);
/* Waits up to timeoutMs (INFINITE: no limit) for an event: WAIT_OBJECT_0 when
 * it was signalled, WAIT_TIMEOUT, or WAIT_FAILED when handle is not an open
 * event or is closed while waiting. */
DVR_EXPORT DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
/* Closes an event (waiters wake with WAIT_FAILED). FALSE for anything else. */
DVR_EXPORT BOOL CloseHandle(HANDLE handle);

/* ---- Wave-out audio -------------------------------------------------------------- */

typedef struct DvrWaveOut* HWAVEOUT;
typedef UINT MMRESULT;

#define WAVE_MAPPER ((UINT)-1)
#define CALLBACK_NULL 0x00000000u
#define CALLBACK_FUNCTION 0x00030000u
#define WAVE_FORMAT_PCM 1

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALPARAM 11
#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34

/* Messages to the device callback. */
#define WOM_OPEN 0x3BB
#define WOM_CLOSE 0x3BC
#define WOM_DONE 0x3BD

#define WHDR_DONE 0x00000001u
#define WHDR_PREPARED 0x00000002u
#define WHDR_BEGINLOOP 0x00000004u
#define WHDR_ENDLOOP 0x00000008u
#define WHDR_INQUEUE 0x00000010u

typedef struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
} WAVEFORMATEX;

typedef struct WAVEHDR {
  char* lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  struct WAVEHDR* lpNext;
  DWORD_PTR reserved;
} WAVEHDR;

/* The device callback, for CALLBACK_FUNCTION. WOM_DONE (param1 = the WAVEHDR*)
 * is raised on the device's writer thread once a buffer has been played (on
 * the calling thread for buffers completed by waveOutReset, and for the fake
 * device by TEST_WaveOutFakeComplete); WOM_OPEN and WOM_CLOSE on the thread
 * that opens or closes. Buffers complete in the order they were written, each
 * once. The callback must not call waveOut functions (closing from it would
 * wait for itself) and should return quickly. */
typedef void (*DvrWaveOutProc)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                               DWORD_PTR param2);

/* Opens the output device (ALSA "default") for a PCM format: 8-bit unsigned or
 * 16-bit signed samples, 1 or 2 channels, nBlockAlign = channels * bits / 8,
 * any nonzero rate the device takes (WAVERR_BADFORMAT otherwise). deviceId:
 * WAVE_MAPPER or 0. flags CALLBACK_FUNCTION with a DvrWaveOutProc cast to
 * DWORD_PTR, or CALLBACK_NULL; other flags give MMSYSERR_INVALPARAM. On any
 * failure *device is NULL: MMSYSERR_NODRIVER when there is no such sound
 * device, MMSYSERR_ALLOCATED when it is busy. The volume starts full. */
DVR_EXPORT MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format,
                                DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
/* Marks a header prepared (lpData may be NULL only with length 0). Every call
 * taking a header gives MMSYSERR_INVALPARAM for NULL or a headerSize below
 * sizeof(WAVEHDR), MMSYSERR_INVALHANDLE for a handle that is not open. */
DVR_EXPORT MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
/* WAVERR_STILLPLAYING while the buffer is queued; a header that is not
 * prepared is left alone (MMSYSERR_NOERROR). */
DVR_EXPORT MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
/* Queues a prepared buffer (WAVERR_UNPREPARED otherwise, WAVERR_STILLPLAYING
 * when it is queued already); it must stay valid until WOM_DONE or until
 * waveOutReset returns. Loop flags are ignored; a tail shorter than one frame
 * is not played. */
DVR_EXPORT MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
/* Stops playing and marks every queued buffer done, raising WOM_DONE for each
 * on the calling thread before it returns (except one the writer thread is
 * completing at that moment, which it raises itself). */
DVR_EXPORT MMRESULT waveOutReset(HWAVEOUT device);
/* WAVERR_STILLPLAYING while buffers are queued; otherwise closes the device,
 * after which the handle is invalid and no callback of it runs any more. */
DVR_EXPORT MMRESULT waveOutClose(HWAVEOUT device);
/* Low 16 bits left channel (also mono), high 16 bits right channel, 0xFFFF =
 * full. Applied to the samples in software as buffers are handed to the
 * output, so it reaches what is heard after the output's own latency. */
DVR_EXPORT MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
DVR_EXPORT MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_PLATFORM_H */
