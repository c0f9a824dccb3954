/*
 * dvr/capturo.h - the recorder module (libCapturo.so, loaded as "Capturo.dll").
 *
 * Capturo writes the live video and sound of up to 16 live sessions to disk in
 * the recording media format (dvr/recording_media.h): one data file (".qiv")
 * per recording part with its index (".idx") beside it, and a group file
 * (".grp") once a recording is split into parts. The live library feeds it
 * through the five recorder-module exports (dvr/recorder_module.h); the
 * playback library asks it which file is being written; the host sets it up
 * and starts and stops manual recordings through the extra exports below.
 *
 * Sessions are the live library's session numbers 1..16. RecInitial (called by
 * the live library after each new login) names a session's device address,
 * recording name and recording mode, and finishes any recording the slot still
 * had from an earlier login. The recording mode decides when recording starts:
 *   mode 1 (the login block's recording mode 0): from login - the session
 *          records from its first key frame on, until stopped;
 *   mode 0 (recording mode 1): manual - nothing is recorded until the host
 *          calls CapturoStartRecording;
 *   mode 2 (any other recording mode): never - the session is not recorded,
 *          and CapturoStartRecording refuses it.
 * Nothing is recorded at all until the host has set a recording folder.
 *
 * Files. A recording lives in a folder per device under the recording folder,
 * FOLDER/ADDRESS/NAME-YYYYMMDD-HHMMSS.qiv (a "-2", "-3", ... is added when that
 * name is taken), where ADDRESS is the device address and NAME the session's
 * title (UpdateTitle) or else its recording name, both made into safe file
 * names: only letters, digits, valid UTF-8 beyond ASCII, and " .-_" stay,
 * anything else becomes "_", no name starts with "." and none is empty, so no
 * name a device sends can leave the recording folder. Every full path fits in
 * 259 bytes. The time is the device time of the recording's first frame, as
 * the engine wrote it into the bits record's info text ("YYYY-MM-DD
 * HH:MM:SS.mmm"), or the local time it arrived at when the text is no such
 * time; it is also the header's start time, and the times of the index and of
 * later parts run on from it by the frames' stamps. A recording starts at a key frame; data
 * before the first key frame is not recorded. Under a split rule the
 * recording goes on in base_1.qiv, base_2.qiv, ... from the first key frame
 * after a part reaches the limit, and base.grp names how many parts there
 * are; it is written when the second part begins and counts only parts whose
 * first frame is on disk.
 *
 * What is written. Each piece of recording data is one frame record; a record
 * whose magic, kind, header size, length or payload checksum is wrong is
 * dropped, never written. Records are appended as they came except for their
 * stamps, which are re-counted from each part's first frame (its stamp is 0),
 * so that a part's stamps are milliseconds after its header's start time;
 * stamps that run backwards or leap ahead (a stream that restarted) continue
 * from the time that really passed. The index holds one record per second of
 * the part, pointing at the second's first key frame or the last key frame
 * before it. The header's stream kind says video only until the first audio
 * record is written; width, height and frame rate are 0 (not known here).
 *
 * Safety. A file being written can be read at the same time. What was handed
 * over is written by the session's writer within 50 ms, the header's last
 * stamp and the index follow each write, and both files are flushed to the
 * disk once a second, so a crash loses at most the last second and leaves
 * files that end on a whole frame record (a reader stops at a torn last one).
 * A write that fails (disk full, folder not writable, any I/O error) stops the
 * recording of that session only: the files are cut back to their last whole
 * record and closed, the session's state says why (CapturoGetStatus, the
 * recording state bytes) and other sessions go on.
 *
 * Threads. Every export may be called from any thread. Get_BitsImage_Handle
 * runs on the stream engine's threads: it checks the record's header, copies
 * it into the session's queue and returns; it never waits for the disk. Each
 * recording session has a writer thread of its own that does all file work
 * and the log database calls. The queue holds 4 MiB per session (more than
 * two seconds of 60 KB pictures at 25 a second); when the disk falls so far
 * behind that a record does not fit, it is dropped and counted, and video
 * stays dropped until the next key frame that fits, so the file stays
 * decodable. CapturoStopRecording, RecInitial and CapturoClose wait until the
 * writer has written what was queued and closed the files, as long as the
 * disk takes for that. The module calls nothing back.
 *
 * Recording state bytes. On return from every Get_BitsImage_Handle the two
 * bytes it was given hold the session's state: byte 0 is a CAPTURO_STATE_...
 * value, byte 1 the CAPTURO_REASON_... of the last stop or refused start (0
 * while recording). What they held on entry (the engine's own values, passed
 * on by the live library) is not read. IsRecording is 1 exactly while the
 * state is CAPTURO_STATE_RECORDING: from a start until a stop or a failure.
 *
 * Log database. With a database module set (CapturoSetLogDatabase), every new
 * data file (each part) is logged once it exists, by DBAddRecord on the
 * session's writer thread, as a RECORDLOG row with the part's start time, the
 * device address and the file's full path: kind 4 for the first part of a
 * recording started at login, kind 5 for the first part of a manual recording,
 * kind 6 for every later part of a split recording. The host calls
 * CapturoClose (or CapturoSetLogDatabase(NULL)) before it closes or unloads
 * the log database library.
 *
 * Ownership. Text passed in belongs to the caller and is copied. Buffers and
 * records passed to be filled belong to the caller. Nothing is allocated for
 * the caller to free.
 *
 * Failure. Exports return 1 on success and 0 on failure; bad arguments
 * (session outside 1..16, NULL where text is needed) are failures, never a
 * crash. No exception leaves the module.
 */
#ifndef DVR_CAPTURO_H
#define DVR_CAPTURO_H

#include "dvr/recorder_module.h"
#include "dvr/status_records.h"
#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CAPTURO_SESSION_COUNT 16

/* ---- The five recorder-module exports (types in dvr/recorder_module.h) ---- */

/* Any thread. Names session's device and recording, sets its recording mode
 * (see above) and finishes any recording the slot still had. deviceAddress
 * and recordingName may be NULL or empty (the name then is "Live<session>").
 * 1, or 0 for a session outside 1..16. */
DVR_EXPORT int RecInitial(int session, const char* deviceAddress, const char* recordingName, int mode);

/* Engine threads. recordingData: one complete frame record, valid only during
 * the call; recorded when the session records, dropped otherwise. bitsRecord
 * (a DvrLiveBits, may be NULL): only its info text, the device time, is read.
 * recordingState (may be NULL): receives the two state bytes.
 * 1 when the record was queued for writing, else 0. Never waits for disk. */
DVR_EXPORT int Get_BitsImage_Handle(int session, void* recordingData, void* bitsRecord, unsigned char* recordingState);

/* Any thread, lock-light. 1 while session records, else 0. */
DVR_EXPORT int IsRecording(int session);

/* Any thread. The title becomes the name of the session's recordings started
 * from now on (parts of a running recording keep their base name). NULL or
 * empty goes back to the recording name. 1, or 0 for a bad session. */
DVR_EXPORT int UpdateTitle(int session, const char* title);

/* Any thread. Nonzero when session slotIndex (1..16) is writing a data file;
 * buffer (DVR_RECORDER_FILE_NAME_SIZE bytes) then holds its full path. 0 when
 * it writes none (buffer untouched) or buffer is NULL. */
DVR_EXPORT int GetFileName(int slotIndex, char* buffer);

/* ---- Setting up --------------------------------------------------------- */

/* Any thread. The folder recordings are written under, created when missing;
 * used by recordings started from now on. 0 for NULL, an empty path, a path
 * that leaves no room for file names (over 160 bytes), or a folder that cannot
 * be created. */
DVR_EXPORT int CapturoSetRecordFolder(const char* folder);

/* Any thread. The log database module (an HMODULE of libLedgerly.so) whose
 * DBAddRecord logs every new data file. NULL stops logging. 1 when DBAddRecord
 * was found (or database is NULL), 0 when it was not (logging is then off).
 * The module must stay loaded until replaced, or until CapturoClose. */
DVR_EXPORT int CapturoSetLogDatabase(HMODULE database);

/* Any thread. A recording goes on in a new part from the first key frame
 * after its part has lasted `minutes` minutes or holds `mebibytes` MiB; 0
 * turns that limit off (both 0: never split, the default). Applies to parts
 * begun from now on. 0 for a negative value or one above 1,000,000. */
DVR_EXPORT int CapturoSetSplitRule(int minutes, int mebibytes);

/* ---- Manual recording --------------------------------------------------- */

/* Any thread. Starts recording session from its next key frame. 1 when it
 * records (also when it already did); 0 for a bad session, one RecInitial has
 * not named, the mode "never", no recording folder, or a device folder that
 * cannot be created (the status then says why). */
DVR_EXPORT int CapturoStartRecording(int session);

/* Any thread, not an engine thread. Stops session's recording and returns
 * once its files are written and closed. 1 when a recording was stopped, 0
 * when there was none. */
DVR_EXPORT int CapturoStopRecording(int session);

/* ---- Status ------------------------------------------------------------- */

#define CAPTURO_STATE_IDLE 0      /* not recording */
#define CAPTURO_STATE_RECORDING 1 /* recording: data handed over is written */
#define CAPTURO_STATE_STOPPED 2   /* stopped by a failure; reason says which */

#define CAPTURO_REASON_NONE 0
#define CAPTURO_REASON_DISK_FULL 1     /* no space left, or a quota reached */
#define CAPTURO_REASON_NOT_WRITABLE 2  /* folder or file cannot be created or written */
#define CAPTURO_REASON_WRITE_ERROR 3   /* any other failure of the disk */
#define CAPTURO_REASON_NO_FOLDER 4     /* no recording folder was set */

typedef struct CapturoStatus {
  int32_t state;                /* CAPTURO_STATE_... */
  int32_t reason;               /* CAPTURO_REASON_... of the last stop */
  uint64_t framesWritten;       /* records written by the present or last recording */
  uint64_t framesDropped;       /* records dropped because the disk fell behind */
  uint64_t framesDamaged;       /* records dropped because they were damaged */
  uint64_t bytesWritten;        /* bytes of data files, headers included */
  uint32_t partsWritten;        /* data files begun */
  uint32_t reserved;            /* 0 */
  char filePath[DVR_PATH_SIZE]; /* the data file being (or last) written; "" if none */
  char message[252];            /* the last log line: start, stop or failure */
} CapturoStatus;                /* 560 bytes on 32-bit and 64-bit hosts alike */

/* Any thread. Fills *status with a snapshot of session's state. 1, or 0 for
 * a bad session or NULL status. */
DVR_EXPORT int CapturoGetStatus(int session, CapturoStatus* status);

/* Any thread, not an engine thread. Stops every recording (as
 * CapturoStopRecording), forgets every session, the folder, the split rule
 * and the log database. Harmless when nothing is set up. */
DVR_EXPORT void CapturoClose(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_CAPTURO_H */
