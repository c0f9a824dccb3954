/*
 * dvr/rewindor.h - the playback library (libRewindor.so).
 *
 * Rewindor plays recordings from the local disk in up to 16 play slots, each
 * with a play list of files, and shows a recording while the stream engine
 * downloads it from a device. It decodes nothing itself: the stream engine
 * (dvr/stream_engine.h) opens and decodes the files and calls the library
 * back with pictures and status texts. The library keeps the state of every
 * slot, turns the host's calls into engine commands, hands pictures to the
 * host's display callback and reports events to the host's window.
 *
 * Indexes. Every export and callback names what it acts on by one index:
 * 1..16 a play slot, 17 the download slot (one download at a time), 18 the
 * repair channel (engine status only). Any other index is refused with 0.
 *
 * Threads. The exports run on the host's thread; the host must not call them
 * from several threads at once. The engine callbacks (QIVPB_...) run on the
 * engine's threads; so do the display and play callbacks the host registers,
 * which must return promptly and must not call back into the library.
 * A slot's record is freed only after the engine has closed the slot's file
 * (or stopped the download), and the engine promises that no callback for
 * that slot runs after that; PlaybackDllClose also waits for callbacks that
 * are still running to return. Status texts of the download are parsed on the
 * engine's thread into the player's download status record; read it through
 * PlaybackGetDownloadInfo or the posted copies, which are consistent
 * snapshots.
 *
 * Messages. Posted with PostMessageA to the host window (nothing is posted
 * while none is set): REWINDOR_MSG_SLOT with a REWINDOR_SLOT_... code as
 * wParam, REWINDOR_MSG_DOWNLOAD_STATUS, REWINDOR_MSG_DISK_FULL and
 * REWINDOR_MSG_REPAIR. An engine event for a slot (REWINDOR_SLOT_EVENT) asks
 * the host to call PlaybackHandleError on its own thread with the index and
 * type from the message.
 *
 * Ownership. Play slot records belong to the library; the host reads them,
 * fills the play list buffers and the fields marked (host) before
 * PlaybackStart, and stops using a record once the slot is released. A
 * download status copy posted with REWINDOR_MSG_DOWNLOAD_STATUS and
 * REWINDOR_DOWNLOAD_COPY is a GlobalAlloc block that the host frees with
 * GlobalFree; one posted as REWINDOR_DOWNLOAD_LIVE is the player's own record,
 * valid while the library is initialised and overwritten by later statuses.
 * Texts and records passed into an export stay the caller's.
 *
 * Results. 1 for success, 0 for failure or when nothing was done, unless an
 * export says otherwise; 0 whenever the library is not initialised.
 *
 * Five exports have C++ linkage, so a C host resolves them by the mangled
 * names REWINDOR_SYMBOL_...: PlaybackPlayNext, PlaybackPlayLast and the three
 * engine callbacks.
 */
#ifndef DVR_REWINDOR_H
#define DVR_REWINDOR_H

#include "dvr/display_record.h"
#include "dvr/status_records.h"
#include "dvr/stream_engine.h"
#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Limits and values ---------------------------------------------------------- */

#define REWINDOR_PLAY_SLOTS 16
#define REWINDOR_DOWNLOAD_INDEX 17
#define REWINDOR_REPAIR_INDEX 18
#define REWINDOR_MAX_LIST_ENTRIES 256
#define REWINDOR_CAPTION_SIZE 52

/* Play states (play slot record, PlaybackGetStatus). */
#define REWINDOR_STATE_PLAYING 0        /* forward at normal speed */
#define REWINDOR_STATE_PAUSED 1
#define REWINDOR_STATE_FAST_FORWARD 2
#define REWINDOR_STATE_FAST_BACKWARD 3
#define REWINDOR_STATE_AT_START 4       /* stopped at the start of the file */
#define REWINDOR_STATE_AT_END 5         /* stopped at the end of the file */
#define REWINDOR_STATE_ERROR 6
#define REWINDOR_STATE_STOPPED 7        /* paused and moved back to the beginning */

/* Highest speed level; fast forward uses 1..4, fast backward 0..4. */
#define REWINDOR_MAX_SPEED_LEVEL 4

/* Engine event types of a play slot (QIVPB_GetCallError, PlaybackHandleError). */
#define REWINDOR_EVENT_END_OF_FILE 1
#define REWINDOR_EVENT_START_OF_FILE 2  /* reached while playing backward */
#define REWINDOR_EVENT_FILE_ERROR 3
#define REWINDOR_EVENT_FILE_FAULTY 4    /* the file must be dropped */
#define REWINDOR_EVENT_DOWNLOAD_STATUS 5 /* index 17 */
#define REWINDOR_EVENT_REPAIR_STATUS 6  /* index 18 */

/* Window messages. */
#define REWINDOR_MSG_SLOT (WM_USER + 1003)            /* 2027 */
#define REWINDOR_MSG_DOWNLOAD_STATUS (WM_USER + 1009) /* 2033 */
#define REWINDOR_MSG_DISK_FULL (WM_USER + 1010)       /* 2034: wParam 17, lParam 0 */
#define REWINDOR_MSG_REPAIR (WM_USER + 1013)          /* 2037 */

/* wParam of REWINDOR_MSG_SLOT; lParam is the index unless told otherwise. */
#define REWINDOR_SLOT_AT_END 1   /* the file reached its end and the slot stays there */
#define REWINDOR_SLOT_ERROR 2    /* the file is in error */
#define REWINDOR_SLOT_RELEASED 3 /* the slot was stopped and released */
#define REWINDOR_SLOT_AT_START 4 /* the file reached its start while playing backward */
#define REWINDOR_SLOT_EVENT 5    /* lParam: index << 16 | event type; answer with PlaybackHandleError */
#define REWINDOR_SLOT_MOVED 6    /* the slot moved on to another file of its play list */

/* REWINDOR_MSG_DOWNLOAD_STATUS: wParam 17, lParam the address of a
 * DvrDownloadStatus. Whose it is follows from its status code: */
#define REWINDOR_DOWNLOAD_COPY(status) ((status) == 4 || (status) == 5) /* host frees with GlobalFree */
/* REWINDOR_MSG_REPAIR: wParam 18, lParam = (percentage & 0xFFFF) << 16 | status code. */

/* Audio modes of the open request and display modes of the engine's switch. */
#define REWINDOR_AUDIO_ON 1
#define REWINDOR_AUDIO_OFF 2
#define REWINDOR_DISPLAY_HIDE 0
#define REWINDOR_DISPLAY_VIDEO 2
#define REWINDOR_DISPLAY_VIDEO_AUDIO 3

/* Codes of the play callback. */
#define REWINDOR_PLAY_FRAME 0          /* record: RewindorFrameInfo */
#define REWINDOR_PLAY_FRAME_NO_SIZE 7  /* the same, for a frame without picture size */
#define REWINDOR_PLAY_OPEN_FAILED 8    /* record: the RewindorPlaySlot */

/* ---- Records -------------------------------------------------------------------- */

/* One entry of a play list: the library creates the node and its zero-filled
 * 260-byte path buffer; the host writes one NUL-terminated path into it. */
typedef struct RewindorListEntry {
  char* path;                      /* DVR_PATH_SIZE bytes */
  struct RewindorListEntry* next;  /* NULL at the end of the list */
} RewindorListEntry;

/* What the engine is asked to open. 344 bytes; every byte not named is 0. */
typedef struct RewindorOpenRequest {
  char filePath[DVR_PATH_SIZE];
  uint8_t reserved260[4];
  uint32_t startOffset;    /* data-file offset to start at; 0 = the beginning */
  uint32_t endOffset;      /* data-file offset to end at; 0 = the end */
  uint8_t audioMode;       /* REWINDOR_AUDIO_ON / REWINDOR_AUDIO_OFF */
  uint8_t recording;       /* 1 = the file is still being recorded */
  uint8_t reserved274;
  uint8_t direction;       /* 1 = backward, 0 = forward */
  uint8_t speedLevel;      /* 0..4 */
  uint8_t one;             /* always 1 */
  uint8_t streamSelector;  /* the slot's selector, passed on unchanged */
  uint8_t reserved279[65];
} RewindorOpenRequest;

/* A play slot (and the download slot). 1460 bytes on a 32-bit target. */
typedef struct RewindorPlaySlot {
  char currentPath[DVR_PATH_SIZE];  /* the file being played */
  uint8_t playState;                /* REWINDOR_STATE_... */
  uint8_t previousState;
  uint8_t reserved262[2];
  int32_t open;                     /* 1 while the engine has the current file open */
  uint8_t shown;                    /* 1: frames go to the display callback */
  uint8_t reserved269[3];
  RewindorOpenRequest* openRequest;
  int32_t logId;                    /* download log row of the slot's recordings */
  int32_t noAudio;                  /* 1: the current file has no audio */
  int32_t timeRange;                /* (host) 1: first file from rangeStart, last up to rangeEnd */
  SYSTEMTIME rangeStart;            /* (host) */
  SYSTEMTIME rangeEnd;              /* (host) */
  int32_t loop;                     /* (host) 1: the play list wraps around */
  int32_t autoAdvance;              /* 1: go on to the next file when one ends */
  int32_t hasRangeEnd;              /* (host) 1: rangeEnd applies */
  uint32_t startOffset;             /* in the current data file, from its index */
  uint32_t endOffset;
  int32_t entryCount;               /* play list length, 0..256 */
  RewindorListEntry* firstEntry;
  RewindorListEntry* lastEntry;
  RewindorListEntry* entries[REWINDOR_MAX_LIST_ENTRIES];  /* in list order */
  int32_t currentEntry;             /* 0-based */
  int32_t frameExtra[4];            /* the last frame's four extra values, kept for the host */
  int32_t audioCapable;             /* 1: the current file carries audio */
  uint8_t kind;                     /* 1: recordings in the recording log, else the download log */
  uint8_t speedLevel;               /* 0..4 */
  uint8_t streamSelector;
  uint8_t reserved1403;
  char caption[REWINDOR_CAPTION_SIZE];  /* (host) NUL-terminated; "Download" for slot 17 */
  int32_t snapshotRequest;          /* set by PlaybackSnapshot, read and cleared by the host */
} RewindorPlaySlot;

/* A download as the host describes it to the engine. 432 bytes; the library
 * reads only the two named fields and hands the rest to the engine. */
typedef struct RewindorDownloadRequest {
  uint8_t engineData[164];
  char targetPath[DVR_PATH_SIZE];   /* where the download is written */
  uint8_t engineData424[4];
  uint8_t show;                     /* nonzero: show the download while it arrives */
  uint8_t engineData429[3];
} RewindorDownloadRequest;

/* The record the engine passes with each picture (QIVPB_GetRawImage). The
 * library reads the named fields only. The file name field is 260 bytes; a
 * name that fills it without a NUL is read as its first 259 characters. */
typedef struct RewindorEngineFrame {
  const void* pixels;               /* picture data, NULL = no picture */
  int32_t width;
  int32_t height;
  uint8_t downloadFileNumber;       /* download stream only */
  uint8_t progress;                 /* percent */
  uint8_t timeStampValid;           /* nonzero: timeStamp is valid */
  uint8_t reserved15[9];
  SYSTEMTIME timeStamp;
  int32_t extra[4];                 /* kept in the slot record for the host */
  uint8_t reserved56[6];
  uint16_t positionDays;            /* play position */
  uint16_t positionHours;
  uint16_t positionMinutes;
  uint16_t positionSeconds;
  uint8_t reserved70[2];
  char fileName[DVR_PATH_SIZE];     /* file being downloaded (download stream only) */
} RewindorEngineFrame;

/* What a slot is showing; the play callback receives its address. 288 bytes. */
typedef struct RewindorFrameInfo {
  uint8_t index;                    /* 1..16, 17 for the download */
  uint8_t downloadFileNumber;       /* download slot only */
  uint8_t progress;                 /* percent */
  uint8_t reserved3;
  char filePath[DVR_PATH_SIZE];
  uint32_t positionSeconds;         /* days*86400 + hours*3600 + minutes*60 + seconds */
  uint16_t width;
  uint16_t height;
  SYSTEMTIME timeStamp;             /* of the last frame */
} RewindorFrameInfo;

/* ---- Host callbacks ------------------------------------------------------------------ */

/* The display callback (dvr/display_record.h) is called on an engine thread
 * for each picture of a shown slot, with the slot's caption as the record's
 * name and fromLive 0. */
typedef struct RewindorDisplayCallbackPair {
  DvrDisplayCallback callback;
  void* user;
} RewindorDisplayCallbackPair;

/* Called on an engine thread (codes REWINDOR_PLAY_FRAME..) or on the host's
 * thread inside the export that opened a file (REWINDOR_PLAY_OPEN_FAILED).
 * record: RewindorFrameInfo* or RewindorPlaySlot*, valid during the call. */
typedef void (*RewindorPlayCallback)(void* user, int index, int code, void* record);
typedef struct RewindorPlayCallbackPair {
  RewindorPlayCallback callback;
  void* user;
} RewindorPlayCallbackPair;

/* ---- Lifecycle and player state ------------------------------------------------------ */

/* Initialises the library. databaseModule: the log database library (its
 * DBExecuteSQL marks faulty files) or NULL; engine: the stream engine, or
 * NULL to keep the one of an earlier initialisation. Also loads the recorder
 * module "Capturo.dll" if it is there. A second call changes nothing and
 * returns 1. 0 when the engine refuses the callback registration. */
DVR_EXPORT int PlaybackDllInitail(HMODULE databaseModule, DvrPlaybackEngine* engine);

/* Closes every slot in the engine, frees all slots and the player, unloads the
 * recorder module. Waits for engine callbacks still running. Always 1. */
DVR_EXPORT int PlaybackDllClose(void);

/* Sets the host window if none is set yet: 1, or 0 when one was set. */
DVR_EXPORT int RegMsgHwnd(HWND hwnd);

/* Registers the display callback once: 1, or 0 when pair or its callback is
 * NULL or one was set before. The pair is copied. */
DVR_EXPORT int PlaybackSetCallback(const RewindorDisplayCallbackPair* pair);

/* Registers the play callback once, like PlaybackSetCallback. */
DVR_EXPORT int PlaybackSetPlayCallback(const RewindorPlayCallbackPair* pair);

/* Creates a play slot with count play list entries (at most 256) in the lowest
 * free index, stored in *outIndex (may be NULL). Returns its record, or NULL
 * when all 16 slots are in use. kind and logId name the log rows of its
 * recordings; selector > 0 becomes the slot's stream selector. */
DVR_EXPORT RewindorPlaySlot* PlaybackInitial(int count, int* outIndex, uint8_t kind, int32_t logId,
                                             int32_t selector);

/* The number of play slots in use. */
DVR_EXPORT int PlaybackGetCount(void);

/* The record of play slot index (1..16), NULL for an empty slot. */
DVR_EXPORT RewindorPlaySlot* PlaybackGetFileName(int index);

/* ---- Play control ----------------------------------------------------------------------- */

/* Opens the slot's current file and plays it. hwnd: new host window or NULL;
 * *audioSelect nonzero (NULL = 0): this slot takes the audio; autoAdvance
 * nonzero: start at *listPosition (NULL = entry 0), go on to the next file
 * when one ends or fails (writing the entry played back to *listPosition), and
 * set the volume (low 16 bits, both channels). 1 when a file is playing. On
 * failure the slot is released and 0 returned. */
DVR_EXPORT int PlaybackStart(int index, HWND hwnd, const int32_t* audioSelect, int32_t volume,
                             int32_t* listPosition, int autoAdvance);

/* Play forward at normal speed. 1 for an existing slot (1..17). */
DVR_EXPORT int PlaybackPlay(int index);
/* Pause, or resume from pause. 1 when a command was sent. */
DVR_EXPORT int PlaybackPause(int index);
/* Fast backward one level faster; one frame back while paused. 1 when accepted. */
DVR_EXPORT int PlaybackRewind(int index);
/* Fast forward one level faster; one frame forward while paused. 1 when accepted. */
DVR_EXPORT int PlaybackFast(int index);
/* release 0: pause and move back to the beginning. release nonzero: close the
 * file and free the slot (its record is gone afterwards). 1 for an existing slot. */
DVR_EXPORT int PlaybackStop(int index, int release);
/* Seeks a play slot to position (engine units). The engine's answer. */
DVR_EXPORT int PlaybackSetPos(int index, int32_t position);
/* Flips a play slot's picture. 1 when the engine accepted. */
DVR_EXPORT int PlayImageFlip(int index, int mode);
/* Sets a play slot's snapshot request flag. */
DVR_EXPORT int PlaybackSnapshot(int index);
/* Copies play state, previous state and speed level (1..17); NULL pointers are skipped. */
DVR_EXPORT int PlaybackGetStatus(int index, uint8_t* state, uint8_t* previous, uint8_t* speed);
/* Sets the play state back to the previous state (1..17). */
DVR_EXPORT int PlaybackSetStatus(int index);

/* ---- Play lists and engine events --------------------------------------------------- */

/* Starts the play list entry equal to path (ASCII case folded) in slot index,
 * with the audio. 1 when the entry is in the list; *failed (may be NULL)
 * receives 1 when starting it failed (the slot is then released). */
DVR_EXPORT int PlaybackChangeFile(int index, const char* path, int* failed);

/* 1 when some play list holds an entry that path begins with (case folded). */
DVR_EXPORT int PlaybackIsFileInList(const char* path);

/* The host's answer to REWINDOR_SLOT_EVENT, with its index (1..17) and type.
 * 1 when it acted. */
DVR_EXPORT int PlaybackHandleError(uint8_t index, uint16_t type);

/* ---- Downloads ------------------------------------------------------------------------- */

/* Starts a download (replacing the one running) with the host's 432-byte
 * request. routeAudio nonzero: the download takes the audio. volume: low 16
 * bits, both channels. 1 when it runs, otherwise the engine's answer. */
DVR_EXPORT int PlaybackDLStart(HWND hwnd, const RewindorDownloadRequest* request, int routeAudio,
                               int32_t volume);
/* Copies the download status record to *out. */
DVR_EXPORT int PlaybackGetDownloadInfo(DvrDownloadStatus* out);
/* 1 when a download runs and its group path begins with path (case folded). */
DVR_EXPORT int PlaybackIsFileInDL(const char* path);

/* ---- Display and audio ----------------------------------------------------------------- */

/* add nonzero: show index (0 = every slot); add 0 and remove nonzero: hide;
 * both 0: show index alone. withAudio: give the audio to a newly shown slot
 * when no other slot has it. */
DVR_EXPORT void PlaybackSwitchdisplay(uint8_t add, uint8_t remove, uint8_t index, int withAudio);
/* Switches a slot's audio on or off; index 0 sets only the audio enable flag,
 * setDefault nonzero sets it too. */
DVR_EXPORT void PlaybackSwitchAudio(uint8_t index, int on, int setDefault);
/* 1 when the slot (1..17) exists and its current file has audio. */
DVR_EXPORT int PlaybackbHasAudio(int index);
/* The low 16 bits of volume become the volume of both channels. */
DVR_EXPORT int SetAudioVolume(int32_t volume);
/* Sets the volume-control flag. */
DVR_EXPORT int SetVolumeCtrl(int on);

#ifdef __cplusplus
} /* extern "C" */

/* Exports with C++ linkage. */
DVR_EXPORT int PlaybackPlayNext(int index, int restart, int* atLast);
DVR_EXPORT int PlaybackPlayLast(int index, int* atFirst);
DVR_EXPORT int QIVPB_GetRawAudio(unsigned char index, long data, long size);
DVR_EXPORT int QIVPB_GetRawImage(unsigned char index, long frame, long extra);
DVR_EXPORT int QIVPB_GetCallError(long index, long type, long text, long extra);
#endif

/* The same five as a C host finds them with dlsym:
 * int PlaybackPlayNext(int index, int restart, int* atLast): 1 when another
 *   file of the list now plays; restart nonzero starts it at normal speed;
 *   *atLast (may be NULL) = 1 when the slot was on its last entry and does not loop.
 * int PlaybackPlayLast(int index, int* atFirst): the same backward, keeping the motion.
 * The three callbacks are registered with the engine; hosts do not call them. */
#define REWINDOR_SYMBOL_PLAY_NEXT "_Z16PlaybackPlayNextiiPi"
#define REWINDOR_SYMBOL_PLAY_LAST "_Z16PlaybackPlayLastiPi"
#define REWINDOR_SYMBOL_GET_RAW_AUDIO "_Z17QIVPB_GetRawAudiohll"
#define REWINDOR_SYMBOL_GET_RAW_IMAGE "_Z17QIVPB_GetRawImagehll"
#define REWINDOR_SYMBOL_GET_CALL_ERROR "_Z18QIVPB_GetCallErrorllll"

#endif /* DVR_REWINDOR_H */
