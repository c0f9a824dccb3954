/*
 * dvr/engine.h - the stream engine library (libdvrengine.so): creating the
 * engine objects that a host hands to the viewer's libraries, and their options.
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
 * every compressed picture and sound block whatever the mode. The device's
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
 *    dataKind DVR_BITS_VIDEO (recordingStateA the DVR_STREAM_KIND_... of the
 *    session's recording, recordingStateB the channel shown) or
 *    DVR_BITS_AUDIO, a kind that carries no recording state; signalPresent 1.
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

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_ENGINE_H */
