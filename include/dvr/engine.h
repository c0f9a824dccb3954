/*
 * dvr/engine.h - the stream engine library (libdvrengine.so): creating the
 * engine objects that a host hands to the viewer's libraries, and their options.
 * The live engine comes first, the playback engine (recorded files and
 * downloads) after it.
 *
 * What it is for. The live library (LiveDllInitial) needs a live engine: an
 * object in the layout of dvr/stream_engine.h that reaches devices, performs
 * their CGI requests and delivers decoded pictures, sound, recording data and
 * event notices. This library builds one. It speaks HTTP/1.1 to a device at
 * the connect block's address and port (docs/device-protocol.md is the
 * agreement with the device), reads live video with libavformat, so that an
 * rtsp:// camera can stand in for a device's own pictures (see
 * DvrLiveEngineSetStreamUrl), decodes with libavcodec and converts pictures
 * with libswscale.
 *
 * Threads. Every export and every engine operation may be called from any
 * thread. The engine starts one receiving thread per session at stream start;
 * that thread makes every callback of its session (QIV_GetBits,
 * QIV_GetRawAudio, QIV_GetRawImage, QIV_GetCallError), one at a time and in
 * arrival order, and holds no engine lock while it does. Device disconnect
 * (slot 11) and a new connect of the same session number join it, so after
 * they return no callback of that session runs; DvrLiveEngineDestroy joins
 * every thread the engine started. A callback may call the engine's image
 * scale and frame convert; one that disconnects its own session gets the
 * stop, and the thread is joined by destroy.
 *
 * Sessions. The engine uses the number the caller passes in *session at
 * connect (1..16) as the session's number and leaves it there; another value
 * makes it take the lowest free number and write it back. A connect of a
 * number that is connected or was lost replaces that session. Connect asks
 * the device's connect facts with the session's credentials and refuses
 * (result <= 0, no callback ever) when the device is unreachable, refuses the
 * credentials, answers something else, or lacks the channel asked for.
 * Connect results: 1 connected; DVR_ENGINE_UNREACHABLE, DVR_ENGINE_REFUSED,
 * DVR_ENGINE_BAD_ANSWER or DVR_ENGINE_NO_CHANNEL.
 *
 * What a session delivers. Pictures (QIV_GetRawImage, a DvrLiveImage) only
 * while its display mode (slot 13) is not 0 (hidden); sound as 16-bit PCM
 * (QIV_GetRawAudio, a DvrLiveAudioPacket) only while the mode is 3 and the
 * session asked for sound; recording data (QIV_GetBits, a DvrLiveBits) for
 * every compressed picture and sound block whatever the mode. The sound is
 * of the channel shown: a DVR view switch (device control code 2) moves the
 * sound to the new channel with the pictures, and no sound of the old
 * channel is delivered after the new channel's has begun. The device's
 * event notices become code DVR_ENGINE_EVENT_NOTICE with the notice's
 * key=value lines as text. The first failure of any of a session's streams
 * (closed, stalled for the request time-out, or unreadable) is reported once
 * as DVR_ENGINE_LOST (DVR_ENGINE_CHANNEL_GONE when the device no longer has
 * the channel shown) and ends the session's streaming; the host's library
 * connects it again.
 *
 * Records the engine fills (field meanings that the record headers leave to
 * the engine):
 *  - DvrLiveImage: pixels in the session's output pixel format (connect block
 *    byte pixelFormat: DVR_PIXEL_BGRA32, DVR_PIXEL_BGR24 or DVR_PIXEL_I420;
 *    any other value becomes DVR_PIXEL_BGR24 and is written back), rows
 *    without padding; valueA the count of pictures decoded, valueB the
 *    device's nominal pictures a second, valueC the compressed size in bytes;
 *    timeStamp the device time the picture carries (the time of reception
 *    when it carries none), timeStampValid 1; line625 1 for a device of 25
 *    pictures a second; dvrStatus bit 6 set (the device is well), bit 7 set
 *    for the multi-channel view, low 5 bits the channel shown; viewValue the
 *    channel shown (0 the default view), viewKind 0. Texts are not present.
 *  - DvrLiveBits: recordingData points at one frame record of
 *    dvr/recording_media.h (header and payload contiguous, valid during the
 *    call). stampMs counts milliseconds from the session's first picture of
 *    this connection, by the device's clock where the stream carries it;
 *    infoText holds the device time of the frame, "YYYY-MM-DD HH:MM:SS.mmm".
 *    dataKind DVR_BITS_VIDEO or DVR_BITS_AUDIO (a kind that carries no
 *    recording state); signalPresent 1. The two recording state bytes of a
 *    video record come in as the engine's: recordingStateA the
 *    DVR_STREAM_KIND_... of the session's recording, recordingStateB the
 *    channel shown. The live library hands them to the recorder module
 *    (Get_BitsImage_Handle), which does not read them and writes its own
 *    state and reason into them (CAPTURO_STATE_..., CAPTURO_REASON_..., see
 *    dvr/capturo.h): after that call they say what the recorder does.
 *    Only MJPEG, H.264 and G.711 mu-law media are recording data.
 *  - DvrLiveAudioPacket: 40 ms of 8000 Hz mono 16-bit PCM (640 bytes).
 *
 * CGI requests (slot 24) run on the caller's thread over the session's own
 * kept-alive connection (another request of the same session meanwhile gets a
 * connection of its own), with HTTP Basic authentication from the
 * "user:password" text, bounded by the connect and request time-outs. A URL
 * is sent as given, except that bytes which may not appear in a URL on the
 * wire (spaces, controls, bytes above 126, and a few others) are
 * percent-encoded; "%" followed by two hexadecimal digits is kept. The
 * answer's body is copied byte for byte whatever its HTTP status, and
 * *length set to the bytes copied. An answer longer than the capacity is
 * refused: the first capacity bytes are in the buffer, *length is the
 * capacity, and the result is 0, as for any answer that did not arrive whole.
 * Credentials are never written anywhere but the Authorization header.
 *
 * Ownership. Texts passed to the exports are copied. A DvrLiveEngine* belongs
 * to the library until DvrLiveEngineDestroy; records handed to callbacks are
 * the engine's and valid only during the call.
 */
#ifndef DVR_ENGINE_H
#define DVR_ENGINE_H

#include "dvr/stream_engine.h"
#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results and codes --------------------------------------------------------- */

/* Connect results other than 1. */
#define DVR_ENGINE_UNREACHABLE 0   /* no whole answer within the time-outs */
#define DVR_ENGINE_REFUSED (-2)    /* the device refused the credentials */
#define DVR_ENGINE_BAD_ANSWER (-3) /* the device's answer is not its connect facts */
#define DVR_ENGINE_NO_CHANNEL (-4) /* the device has no such channel */

/* Codes of QIV_GetCallError. */
#define DVR_ENGINE_LOST (-1)          /* a stream or the connection was lost */
#define DVR_ENGINE_CHANNEL_GONE (-2)  /* lost because the channel shown is gone */
#define DVR_ENGINE_EVENT_NOTICE (-6)  /* text: the notice's key=value lines */

/* Output pixel formats (connect block pixelFormat, image scale formats). */
#define DVR_PIXEL_BGRA32 0 /* 4 bytes a pixel: blue, green, red, 255 */
#define DVR_PIXEL_BGR24 1  /* 3 bytes a pixel: blue, green, red */
#define DVR_PIXEL_I420 2   /* planar Y, then U and V at half width and height (rounded up) */

/* DvrLiveBits.dataKind values. */
#define DVR_BITS_VIDEO 1
#define DVR_BITS_AUDIO 3

/* ---- Engine objects -------------------------------------------------------------- */

/* Creates a live engine with the default options (connect time-out 3000 ms,
 * request time-out 5000 ms, no stream URLs, no discovery targets). NULL when
 * out of memory. Any thread. */
DVR_EXPORT DvrLiveEngine* DvrLiveEngineCreate(void);

/* Disconnects every session, joins every thread the engine started and frees
 * the engine. The caller must not be inside one of its callbacks, and no
 * other call may use the engine meanwhile or afterwards. NULL is a no-op. */
DVR_EXPORT void DvrLiveEngineDestroy(DvrLiveEngine* engine);

/* ---- Options (any thread; they apply to later connects and requests) ------------- */

/* Time-outs in milliseconds, each 1..600000: connectMs bounds reaching a
 * device, requestMs a whole CGI answer, a discovery wait, and the silence
 * after which a stream counts as lost. 1 = set; 0 for a NULL engine or a
 * value out of range (nothing changes). */
DVR_EXPORT int DvrLiveEngineSetTimeouts(DvrLiveEngine* engine, int connectMs, int requestMs);

/* Replaces the device's own picture stream of channel (0..16; 0 the default
 * view) for the device at address and port with url, an rtsp:// URL (read
 * over TCP) or an http:// URL that libavformat can read. NULL or "" removes
 * it. address is compared as text with the connect block's. 1 = set; 0 for
 * a NULL engine or address, a channel or port out of range, a URL of another
 * scheme, or a text of 2048 bytes or more. */
DVR_EXPORT int DvrLiveEngineSetStreamUrl(DvrLiveEngine* engine, const char* address, int port, int channel,
                                         const char* url);

/* Adds a target of the broadcast search (slot 16): a dotted IPv4 address
 * (a broadcast address included) and a UDP port. Without targets a search
 * sends nothing and fails. 1 = added; 0 for a NULL engine, an address that
 * is not a dotted IPv4 address, a port out of 1..65535, or 64 targets already. */
DVR_EXPORT int DvrLiveEngineAddDiscoveryTarget(DvrLiveEngine* engine, const char* address, int port);

/* ---- Broadcast search (slot 16) ---------------------------------------------------- */

/* One device that answered. */
typedef struct DvrDiscoveredDevice {
  char address[64];     /* as the device states it, else the sender's address */
  uint16_t port;        /* its HTTP port */
  uint16_t deviceType;  /* its device type code */
  char name[64];        /* its name, may be empty */
} DvrDiscoveredDevice;

/* The broadcast search's two host values: hostValue1 is an array of
 * DvrDiscoveredDevice (may be NULL when the capacity is 0), hostValue2 an
 * int* holding the array's capacity on entry and the count of devices found
 * on return (answers beyond the capacity are counted, not stored). The search
 * sends one datagram to each target and waits for answers until every
 * unicast target has answered or the request time-out has passed. 1 = the
 * search was sent; 0 without targets, without a count, or when no datagram
 * could be sent. Runs on the caller's thread. */

/* ---- Measurement ------------------------------------------------------------------ */

/* What a session has done since its connect. Times are CPU time of its
 * receiving thread in nanoseconds. */
typedef struct DvrEngineSessionStats {
  uint64_t picturesDecoded;   /* pictures the decoder gave while shown */
  uint64_t picturesDelivered; /* QIV_GetRawImage calls */
  uint64_t bitsDelivered;     /* QIV_GetBits calls */
  uint64_t audioDelivered;    /* QIV_GetRawAudio calls */
  uint64_t eventsDelivered;   /* event notices */
  uint64_t losses;            /* DVR_ENGINE_LOST or DVR_ENGINE_CHANNEL_GONE reports */
  uint64_t decodeNs;          /* in the picture decoder */
  uint64_t convertNs;         /* in pixel conversion */
  uint64_t callbackNs;        /* inside the QIV_GetRawImage callback */
  uint64_t threadNs;          /* the whole receiving thread */
} DvrEngineSessionStats;

/* Copies the figures of session (1..16) into *stats; a session that is
 * streaming is measured while it runs (each figure is a recent value). 1 =
 * copied; 0 for a NULL argument or a number that is not connected. */
DVR_EXPORT int DvrLiveEngineGetSessionStats(DvrLiveEngine* engine, int session, DvrEngineSessionStats* stats);

/* ==== Playback engine ============================================================== */

/*
 * What it is for. The playback library (PlaybackDllInitail) needs a playback
 * engine: an object in the layout of dvr/stream_engine.h that opens recorded
 * files (the recording media format, dvr/recording_media.h) in 16 play slots,
 * plays them at the pace of their time stamps in the motion the play control
 * asks for, decodes their pictures with libavcodec, and downloads recordings
 * from a device (docs/device-protocol.md), showing one while it arrives in
 * the download slot (index 17).
 *
 * Threads. Every export and operation may be called from any thread. Each
 * open play slot, and a shown or running download, has a player thread of
 * its own that makes every callback of its index (QIVPB_GetRawImage,
 * QIVPB_GetRawAudio, QIVPB_GetCallError) one at a time, holding no engine
 * lock; a download also has a thread that fetches and writes its files and
 * makes its status callbacks. File close (slot 9), a new open of the same
 * index, download stop (slot 23) and a new download start join them, so after
 * they return no callback of that index runs; DvrPlaybackEngineDestroy joins
 * every thread. A callback may call the play control, adjust and display
 * operations of its own index; one that closes its own slot gets the stop,
 * and the thread is joined by destroy.
 *
 * File open (slot 8). *slotIndex (1..16) is the slot; the request is the
 * playback library's open request (dvr/rewindor.h). The engine refuses
 * (result 0, no callback ever) a file that cannot be opened, whose header is
 * not a recording's, that holds no whole picture record (a file still being
 * recorded may be empty yet), a start or end offset where no frame record
 * begins, or a request whose direction or level is out of range. Pictures
 * are MJPEG or H.264; H.264 pictures go out in the order they are stored
 * (a recording of a stream with B-frames shows them out of order).
 *  - Start offset: the first picture played is the frame record there (the
 *    index names key frames, so H.264 decodes from it); 0 the first.
 *  - End offset: the record of the last second to play, as the file's index
 *    names it; every picture of that index record's second plays. Without
 *    such an index record the picture at the end offset is the last. An end
 *    before the start plays nothing: the end of the file is reported at once.
 *  - Audio mode 1: the sound is delivered (display mode 3); 2: not (mode 2).
 *  - Recording flag: the file is still being written; at its end the player
 *    waits for more and plays it as it comes, until it has not grown for the
 *    request time-out (DvrPlaybackEngineSetTimeouts).
 *  - Direction and level: the motion it starts in; direction 1 starts at the
 *    last picture and plays backward.
 *  - Stream selector: a recording holds one stream; the value is not used.
 *
 * Motion. A player plays at the pace of the recording's time stamps: at
 * level n (0..4) the device time it shows runs 2^n times as fast as the wall
 * clock (1, 2, 4, 8 and 16 times), forward or backward. At normal speed
 * it shows every picture, one that is late at once, unless it has fallen
 * more than a second of wall time behind: then it moves on to the latest one
 * the pace has reached. Above normal speed it shows at most 25 pictures a
 * second and keeps the pace by leaving pictures out, always showing the
 * latest one the pace has reached; fast
 * through H.264 it shows key frames rather than decode more than 8 pictures
 * to reach one. Backward through H.264 each group of pictures is decoded
 * from its key frame once and shown in reverse. Sound is delivered only
 * forward at normal speed. Play control (slot 11) triples, 1 = accepted:
 *   (0, 0, n) forward at level n;  (0, 1, n) backward at level n;
 *   (1, 255, 255) pause;  (255, 255, 255) run on as before the pause;
 *   (2, 0, 255) one picture forward, (2, 1, 255) one picture back: each
 *   shows exactly one picture and leaves the player paused (at the last or
 *   first picture the end or start of the file is reported instead).
 * Any other triple is refused with 0. Commands take effect in the order sent.
 *
 * Adjust (slot 24). Selector DVR_ADJUST_POSITION: value = seconds from the
 * file's first picture (the frame record's play position); the player moves
 * to the first picture of its range at or after it (the last, beyond the
 * end) and shows it at once, also while paused. Selector DVR_ADJUST_FLIP:
 * value DVR_FLIP_...; later pictures are flipped. 1 = done; 0 for an index
 * without a file, another selector or a flip value out of range. The
 * download adjust (slot 25) moves the download's player to its first picture.
 *
 * Display and audio switch (slots 14 and 27): 0 hidden (frame records still
 * come, without a picture, so that the play position moves on; nothing is
 * decoded), 2 pictures, 3 pictures and sound. A file opens in mode 3 with
 * audio mode 1, else 2.
 *
 * Records the engine fills (QIVPB_GetRawImage; field meanings that
 * dvr/rewindor.h leaves to the engine): a RewindorEngineFrame for every
 * picture shown, valid during the call. pixels: the picture in the pixel
 * format set (DvrPlaybackEngineSetPixelFormat), rows without padding, NULL
 * while hidden; width, height (0 while hidden); timeStamp the device time of
 * the picture (the file header's start time plus its stamp), timeStampValid
 * 1; position days, hours, minutes, seconds: whole seconds from the first
 * picture of the file (of the download's first part); progress: percent of
 * the play range played (of the whole download's time for index 17);
 * downloadFileNumber the part k of the picture's file; fileName that file's
 * path. extra[0] the picture's number among the track's pictures, extra[1]
 * its stamp within its file, extra[2] its compressed size in bytes, extra[3]
 * the speed: 1, 2, 4, 8, 16 forward, the negative backward, 0 paused.
 * QIVPB_GetRawAudio: record = a DvrLiveAudioPacket (dvr/onwatch.h) of 8000 Hz
 * mono 16-bit PCM, the third value its byte count.
 *
 * Notices (QIVPB_GetCallError, index 1..17): type and key=value lines,
 *   DVR_ENGINE_FILE_END   "File.Path=<file>\nTime=<time of the last picture>\n"
 *                         going forward past the last picture of the range
 *                         (or a step forward there);
 *   DVR_ENGINE_FILE_START the same text, going backward before the first;
 *   DVR_ENGINE_FILE_ERROR "Status=error\nFile.Path=..\nTime=..\nReason=..\n"
 *                         the file could not be read any further;
 *   DVR_ENGINE_FILE_FAULTY the same text: the file is damaged (a record that
 *                         no writer writes, a payload that does not match its
 *                         checksum, or a file that ends before the last stamp
 *                         its header names). After an error the player stops
 *                         until the next command. Each is reported once per
 *                         arrival; the player stays where it is.
 * Dates in status texts are "year/month/day hour:minute:second".
 *
 * Downloads (slot 21). The request is a DvrEngineDownloadRequest (below):
 * the device, its supervisor's credentials, the recording's name as the
 * device's search list gives it, and the target path. 1 = started; 0 for a
 * size below 432, an empty address, a port of 0, a name that is empty, longer
 * than 15 characters or not terminated, an empty target or one whose folder
 * does not exist. A running download is stopped first. The engine fetches the
 * group file (a recording without one has one part), the header of the last
 * part, then each part's data and index, and writes them beside the target:
 * base.qiv, base.idx, base_1.qiv, base_1.idx, ... and base.grp, where base
 * is the target path without its extension. Names from the device never
 * become paths. The group file names the parts whose header has arrived; a
 * file that got nothing before a failure is not left. Status texts go
 * to QIVPB_GetCallError with index 17 and type DVR_ENGINE_DOWNLOAD_STATUS, in
 * this order:
 *   "Status=download_first\nFile.Path=<base.qiv>\nDownload.TotalTime=0/0/0 h:m:s\n
 *    Server.Time=<start time>\n" once the first part's header is written
 *    (total time: the recording's length);
 *   "Status=normal\nDVR.Percent=<p>\nServer.Time=<time reached>\n" each time
 *    the percentage of the recording's time on disk grows, up to 100;
 *   "Status=download_switch_file\nFile.Path=<base_k.qiv>\nServer.Time=<its start>\n"
 *    when part k (k >= 1) begins;
 *   "Status=download_end\nServer.Time=<end time>\nFile.Path=<base.grp>\n" when
 *    every part and index is written.
 * A download that cannot go on ends with one status and no download_end:
 *   "Status=hdd_no_size\nReason=<the device's|the local> disk is full\n" when
 *    the device answers that its disk is full (HTTP 507) or the local disk has
 *    no room (the file being written keeps what fitted);
 *   "Status=no_record_data\nReason=..\n" when the device is unreachable,
 *    refuses the credentials, does not have the recording, or an answer
 *    breaks off.
 * While the request's show flag is set or the display is switched on (slot
 * 27), a player plays the parts as they arrive, as a file being recorded is
 * played, from the first picture on; its end of file comes once the download
 * is over. Download play control (slot 22) takes the play control triples.
 */

/* Event types of QIVPB_GetCallError. */
#define DVR_ENGINE_FILE_END 1
#define DVR_ENGINE_FILE_START 2
#define DVR_ENGINE_FILE_ERROR 3
#define DVR_ENGINE_FILE_FAULTY 4
#define DVR_ENGINE_DOWNLOAD_STATUS 5

/* Flip values of the adjust operation (selector DVR_ADJUST_FLIP). */
#define DVR_FLIP_NONE 0
#define DVR_FLIP_VERTICAL 1   /* upside down */
#define DVR_FLIP_HORIZONTAL 2 /* mirrored */
#define DVR_FLIP_BOTH 3       /* turned half round */

/* A download request, 432 bytes. Laid out like the playback library's
 * RewindorDownloadRequest: targetPath and show are the fields it reads too. */
typedef struct DvrEngineDownloadRequest {
  char address[64];        /* the device's host name or dotted address */
  uint16_t httpPort;
  uint8_t reserved66[2];   /* 0 */
  char userName[32];       /* an account of the device's supervisor group */
  char password[32];
  char recordingName[16];  /* NAME of the device's search list line */
  SYSTEMTIME startTime;    /* the search list's time of it; not used */
  char targetPath[260];    /* the first part's path; its folder must exist */
  uint8_t reserved424[4];  /* 0 */
  uint8_t show;            /* nonzero: play the download while it arrives */
  uint8_t reserved429[3];  /* 0 */
} DvrEngineDownloadRequest;

/* Creates a playback engine with the default options (connect time-out 3000
 * ms, request time-out 5000 ms, pictures in DVR_PIXEL_BGRA32). NULL when out
 * of memory. Any thread. */
DVR_EXPORT DvrPlaybackEngine* DvrPlaybackEngineCreate(void);

/* Closes every slot, stops the download, joins every thread the engine
 * started and frees the engine. The caller must not be inside one of its
 * callbacks, and no other call may use the engine meanwhile or afterwards.
 * NULL is a no-op. */
DVR_EXPORT void DvrPlaybackEngineDestroy(DvrPlaybackEngine* engine);

/* Time-outs in milliseconds, each 1..600000, for files opened and downloads
 * started from now on: connectMs bounds reaching a device; requestMs the
 * silence after which a download's answer counts as broken off, and how long
 * a file being recorded may stay as it is before its end counts as the end.
 * 1 = set; 0 for a NULL engine or a value out of range (nothing changes). */
DVR_EXPORT int DvrPlaybackEngineSetTimeouts(DvrPlaybackEngine* engine, int connectMs, int requestMs);

/* The pixel format of pictures of files opened from now on: DVR_PIXEL_BGRA32,
 * DVR_PIXEL_BGR24 or DVR_PIXEL_I420. 1 = set; 0 for a NULL engine or another
 * value. */
DVR_EXPORT int DvrPlaybackEngineSetPixelFormat(DvrPlaybackEngine* engine, int pixelFormat);

/* What the players of an index have done since the engine was created: every
 * file opened in it (the files of a play list one after the other), the one
 * open now included. Times are CPU time of their threads in nanoseconds. */
typedef struct DvrEnginePlayerStats {
  uint64_t picturesDecoded;   /* pictures the decoder gave */
  uint64_t picturesDelivered; /* QIVPB_GetRawImage calls with a picture */
  uint64_t framesDelivered;   /* QIVPB_GetRawImage calls */
  uint64_t soundsDelivered;   /* QIVPB_GetRawAudio calls */
  uint64_t noticesDelivered;  /* QIVPB_GetCallError calls */
  uint64_t readNs;            /* reading and checking payloads */
  uint64_t decodeNs;          /* in the picture decoder */
  uint64_t convertNs;         /* in pixel conversion and flips */
  uint64_t callbackNs;        /* inside QIVPB_GetRawImage */
  uint64_t threadNs;          /* the whole player thread */
} DvrEnginePlayerStats;

/* Copies the figures of index (1..16, 17 the download) into *stats; a player
 * that runs is measured while it runs (each figure is a recent value). 1 =
 * copied; 0 for a NULL argument or an index that never had a player. */
DVR_EXPORT int DvrPlaybackEngineGetPlayerStats(DvrPlaybackEngine* engine, int index, DvrEnginePlayerStats* stats);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_ENGINE_H */
