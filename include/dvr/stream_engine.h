/*
 * dvr/stream_engine.h - the two operation tables of a stream engine.
 *
 * The stream engine is the part that reaches devices: it connects, performs
 * the HTTP CGI requests, receives and decodes video and audio, and opens and
 * downloads recordings. The host creates it and hands it to the live library
 * (LiveDllInitial) and to the playback library (PlaybackDllInitail), which
 * command it through a table of operations and are called back by it.
 *
 * Layout: an engine is a pointer to an object whose first member points to its
 * table of operations. Slot k is entry k of an array of function pointers;
 * every operation receives the engine pointer first and returns int. Slots the
 * libraries never call are reserved entries. This is also the layout of a C++
 * class with only virtual member functions, so either may implement it.
 *
 * Callbacks: each library registers a table of its callbacks (slot 7). The
 * engine copies the table and calls the functions on its own threads.
 *
 * Callback lifetime contract (both interfaces): once device disconnect
 * (live slot 11) or file close (playback slot 9) has returned for a session or
 * slot, no callback for that session or slot is running and none will start
 * until it is connected or opened again. The libraries rely on this to free
 * the records that callbacks read. The download stop (playback slot 23) gives
 * the same promise for the download slot (index 17). An engine must therefore
 * not call these operations' callers back from inside them in a way that waits
 * on the caller: they may block until the engine's callback threads are clear.
 * A connect, file open or download start that does not succeed starts no
 * callback for its session or slot.
 */
#ifndef DVR_STREAM_ENGINE_H
#define DVR_STREAM_ENGINE_H

#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Live interface -------------------------------------------------------------- */

/* QIV_GetBits, QIV_GetRawAudio, QIV_GetRawImage: session number (1..16), the
 * address of the engine's record for this piece of data, a value not read. */
typedef int (*DvrLiveDataCallback)(unsigned char session, long record, long ignored);
/* QIV_GetCallError: session number, event code, address of a status text
 * (or 0), a value not read. */
typedef int (*DvrLiveErrorCallback)(long session, long code, long text, long ignored);

/* The live library's callbacks, in registration order. */
typedef struct DvrLiveCallbacks {
  DvrLiveDataCallback getBits;      /* recording data */
  DvrLiveDataCallback getRawAudio;  /* an audio packet */
  DvrLiveDataCallback getRawImage;  /* a decoded picture */
  DvrLiveErrorCallback getCallError;
} DvrLiveCallbacks;

typedef struct DvrLiveEngine DvrLiveEngine;
typedef int (*DvrEngineReservedSlot)(void* engine);

/* Device control codes (slot 14). */
#define DVR_CONTROL_DVR_VIEW 2
#define DVR_CONTROL_EXTRA_OPTION 3
#define DVR_CONTROL_EXTRA_OPTION_MASK 4 /* session 0; bit n-1 = session n */
#define DVR_CONTROL_IMAGE_FLIP 5

/* The key of the device property operation (slot 21). */
#define DVR_DEVICE_PROPERTY_KEY 0x80011

typedef struct DvrLiveEngineVtbl {
  DvrEngineReservedSlot reserved0[7];
  /* 7: keeps a copy of the table; the result is not relied on. */
  int (*registerCallbacks)(DvrLiveEngine* self, const DvrLiveCallbacks* callbacks);
  /* 8: connects; *session receives the engine's session number on success.
   * connectBlock is the 604-byte connect block (size 604), whose engine fields
   * the engine fills. 1 = connected; <= 0 = failure. */
  int (*connect)(DvrLiveEngine* self, int* session, void* connectBlock, int size, int zero);
  DvrEngineReservedSlot reserved9;
  /* 10: starts the stream. 1 = started; <= 0 = failure. */
  int (*startStream)(DvrLiveEngine* self, int session);
  /* 11: disconnects and frees what the engine keeps for the session (its
   * threads, sockets, decoders), also after the engine reported the
   * connection lost: a lost session stays connected in this sense until it
   * is disconnected. A disconnect of a session the engine has dropped
   * already, or never connected, must be harmless; its result is not
   * relied on. See the callback lifetime contract above. */
  int (*disconnect)(DvrLiveEngine* self, int session);
  DvrEngineReservedSlot reserved12;
  /* 13: display and audio switch. */
  int (*switchDisplay)(DvrLiveEngine* self, int session, int displayMode);
  /* 14: device control (DVR_CONTROL_...). 1 = done. */
  int (*control)(DvrLiveEngine* self, int session, int code, int value, int zero1, int zero2);
  DvrEngineReservedSlot reserved15;
  /* 16: broadcast search: 1, two host values, 0. 1 = done. */
  int (*broadcastSearch)(DvrLiveEngine* self, int one, void* hostValue1, void* hostValue2, int zero);
  /* 17: image scale from source to target. 1 = done. */
  int (*scaleImage)(DvrLiveEngine* self, int sourceFormat, int targetFormat, const void* source,
                    int sourceWidth, int sourceHeight, void* target, int targetWidth, int targetHeight,
                    int zero1, int zero2);
  DvrEngineReservedSlot reserved18;
  /* 19: sends a camera command block. 1 = sent. */
  int (*cameraCommand)(DvrLiveEngine* self, int session, const void* commandBlock);
  DvrEngineReservedSlot reserved20;
  /* 21: device property (DVR_DEVICE_PROPERTY_KEY, 0, a two-byte record). 1 = done. */
  int (*deviceProperty)(DvrLiveEngine* self, int session, int key, int zero, void* record);
  DvrEngineReservedSlot reserved22[2];
  /* 24: HTTP CGI request. credentials: "user:password"; url: the request
   * path; buffer receives the answer; *length holds the capacity on entry and
   * the received byte count on return. 1 = answered. */
  int (*cgiRequest)(DvrLiveEngine* self, int session, const char* credentials, const char* url,
                    char* buffer, int* length);
  DvrEngineReservedSlot reserved25;
  /* 26: converts a decoded frame into width x height x 4 bytes at target.
   * Nonzero = done. */
  int (*convertFrame)(DvrLiveEngine* self, int zero, const void* source, void* target, int width,
                      int height);
} DvrLiveEngineVtbl;

struct DvrLiveEngine {
  const DvrLiveEngineVtbl* vtbl;
};

/* ---- Playback interface ---------------------------------------------------------- */

/* QIVPB_GetRawAudio, QIVPB_GetRawImage: play slot index (1..17), address of
 * the engine's record, a value not read. */
typedef int (*DvrPlaybackDataCallback)(unsigned char index, long record, long extra);
/* QIVPB_GetCallError: index (1..18), event type, address of a status text,
 * a value not read. */
typedef int (*DvrPlaybackErrorCallback)(long index, long type, long text, long extra);

/* The playback library's callbacks, in registration order. */
typedef struct DvrPlaybackCallbacks {
  DvrPlaybackDataCallback getRawAudio;
  DvrPlaybackDataCallback getRawImage;
  DvrPlaybackErrorCallback getCallError;
} DvrPlaybackCallbacks;

typedef struct DvrPlaybackEngine DvrPlaybackEngine;

/* Adjust selectors (slot 24). */
#define DVR_ADJUST_POSITION 0
#define DVR_ADJUST_FLIP 3

typedef struct DvrPlaybackEngineVtbl {
  DvrEngineReservedSlot reserved0[7];
  /* 7: keeps a copy of the table. 1 = registered. */
  int (*registerCallbacks)(DvrPlaybackEngine* self, const DvrPlaybackCallbacks* callbacks);
  /* 8: opens a recorded file for a play slot; openRequest is the playback
   * library's open request record. 1 = opened. */
  int (*openFile)(DvrPlaybackEngine* self, int* slotIndex, const void* openRequest, int zero1, int zero2);
  /* 9: closes a slot's file; see the callback lifetime contract above. */
  int (*closeFile)(DvrPlaybackEngine* self, int slotIndex);
  DvrEngineReservedSlot reserved10;
  /* 11: play control: mode, direction, speed level. 1 = accepted. */
  int (*playControl)(DvrPlaybackEngine* self, int slotIndex, int mode, int direction, int level);
  DvrEngineReservedSlot reserved12[2];
  /* 14: display and audio switch. */
  int (*switchDisplay)(DvrPlaybackEngine* self, int slotIndex, int displayMode);
  DvrEngineReservedSlot reserved15[6];
  /* 21: starts a download; request is the 432-byte download request. 1 = started. */
  int (*startDownload)(DvrPlaybackEngine* self, const void* request, int size, int zero1, int zero2);
  /* 22: play control of the download stream. 1 = accepted. */
  int (*downloadPlayControl)(DvrPlaybackEngine* self, int mode, int direction, int level, int zero);
  /* 23: stops the download; see the callback lifetime contract above. */
  int (*stopDownload)(DvrPlaybackEngine* self);
  /* 24: adjust (DVR_ADJUST_...). 1 = done. */
  int (*adjust)(DvrPlaybackEngine* self, int slotIndex, int selector, int value, int zero1, int zero2);
  /* 25: download adjust, all arguments 0. */
  int (*downloadAdjust)(DvrPlaybackEngine* self, int zero1, int zero2, int zero3, int zero4);
  DvrEngineReservedSlot reserved26;
  /* 27: display and audio switch of the download stream. */
  int (*downloadSwitchDisplay)(DvrPlaybackEngine* self, int displayMode, int zero1, int zero2, int zero3);
} DvrPlaybackEngineVtbl;

struct DvrPlaybackEngine {
  const DvrPlaybackEngineVtbl* vtbl;
};

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_STREAM_ENGINE_H */
