/*
 * dvr/onwatch.h - the live library (libOnwatch.so).
 *
 * What it is for. The live library keeps up to 16 sessions with DVRs and IP
 * cameras. Login connects a device through the stream engine the host created,
 * reads the few settings the picture overlay needs and logs the login in the
 * log database; StartRun starts the pictures. A session whose connection is
 * lost is logged in again by the library's own reconnect worker. The library
 * also reads the devices' configuration, users, clock, logs, disk lists and PTZ
 * state through their HTTP CGI interface (GetDeviceConfig) into the records
 * below, changes them (SetDeviceConfig), and moves cameras and drives DVRs
 * (SendPtzCommand, SendDvrCommand).
 *
 * Threads. Exports are called on the host's threads, and several host threads
 * may call them at once: the library keeps itself consistent. LiveDllInitial,
 * LiveDllClose and LiveSetCloseAll run one at a time; the Login, StartRun and
 * Logout of one session never overlap (they take the session's lock, which a
 * reconnection attempt also holds, so a Logout waits for one in progress);
 * the display and audio switches run one at a time; device reads and writes
 * for different sessions run at once. The order in which calls from different
 * threads take effect is the host's to arrange. The stream engine calls
 * QIV_GetCallError, QIV_GetBits, QIV_GetRawImage and QIV_GetRawAudio on its own
 * threads. The library runs one thread of its own, the reconnect worker, which
 * lives from LiveDllInitial to LiveDllClose (or LiveSetCloseAll(nonzero)); it
 * calls the engine and posts messages. LiveDllClose returns only after the
 * worker has ended.
 *
 * Calls out, and the locks held while they run. None of them may call back
 * into the library.
 *   the display callback: on the engine's thread, holding the session's frame
 *     lock (LiveSetDetectStatus and SetMotionSettingSwitch for that session
 *     wait for it to return);
 *   the recorder module: IsRecording under the session's frame lock (engine
 *     thread), Get_BitsImage_Handle under no lock (engine thread), RecInitial
 *     under the session's lock (the Login's thread), UpdateTitle under no lock
 *     (the SetDeviceConfig caller's thread);
 *   the database module's DBAddRecord: under the session's lock at login and
 *     logout, under no lock for a connection loss (engine thread);
 *   the engine's operations: those of a login, a reconnection, StartRun and a
 *     logout (connect, stream start, the login's device queries, the display
 *     and flip controls, disconnect) under the session's lock; the display
 *     switches' under the library's switch lock; the frame conversion under
 *     the frame lock; every other operation under no lock.
 * Window messages are posted, never sent, so the host's window procedure
 * never runs inside the library.
 *
 * Pictures and sound. Once StartRun has started a session, each decoded
 * picture the engine delivers is handed to the session's display callback on
 * the engine's thread, as a DvrDisplayRecord with the texts to draw over it;
 * the callback must not call back into the library. Pictures can also be
 * copied into a buffer of the host's for motion detection
 * (SetMotionSettingSwitch). Recording data goes to the recorder module. The
 * audio of the session that is heard plays through the sound card.
 *
 * What it posts. Every notification is a window message posted with
 * PostMessageA to the window registered by LiveRegisterMsgHwnd or by a Login
 * that names one; nothing is posted while no window is registered. The ids are
 * the ONWATCH_MSG_... values below; n is the session number 1..16.
 *
 * Who frees what. Records passed in belong to the caller. The session record
 * (GetLoginParams, and lParam of several messages) belongs to the library and
 * stays valid until the session is logged out; its frameSemaphore and
 * sessionLock are opaque handles of the library's own locks, for the host to
 * neither use nor free. The frame information records whose addresses
 * ONWATCH_MSG_FRAME_INFO posts (the session record's imageInfo and bitsInfo)
 * are overwritten by the session's next picture or recording data: read them
 * promptly, or copy them. The search nodes of a disk list answer belong to the
 * host, which frees each with HeapFree(GetProcessHeap(), 0, node).
 *
 * Results. Exports that report success return 1, and 0 for failure or when
 * nothing was done, unless the export says otherwise (Login returns a session
 * number, SetTestMode its argument, the engine callbacks what the engine
 * expects). Running out of memory, or any other error inside the library,
 * gives the export's failure result; nothing is thrown to the host. Exports
 * called before LiveDllInitial find no engine and no sessions and fail
 * accordingly.
 *
 * Layouts. Every record is declared member by member in the order of its
 * fields: a field of n bytes that is not an address is a member of exactly n
 * bytes (reserved bytes are uint8_t arrays), an address is a pointer, and the
 * compiler's natural alignment places them (DvrImageInfo alone uses 2-byte
 * packing). The sizes in the comments are those of a 32-bit target, where the
 * layouts match the interface byte for byte (abi/ asserts every offset).
 * Records that hold an address (the session record, the disk list, the search
 * node and the engine's records) are wider on 64-bit targets; all others are
 * identical on both. Integers are little-endian; texts are NUL-terminated
 * within their fields.
 *
 * Six exports have C++ linkage, so a C host resolves them by the mangled names
 * ONWATCH_SYMBOL_...: LiveRegisterMsgHwnd, LiveRegCallback and the four engine
 * callbacks.
 */
#ifndef DVR_ONWATCH_H
#define DVR_ONWATCH_H

#include "dvr/display_record.h"
#include "dvr/login_params.h"
#include "dvr/status_records.h"
#include "dvr/stream_engine.h"
#include "dvr/types.h"
#include "dvr/wave_format.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ONWATCH_MAX_SESSIONS 16

/* ---- Window messages ---------------------------------------------------------- */

/* wParam 1: lParam = &session->imageInfo; 2: lParam = &session->bitsInfo
 * (both overwritten by the session's next picture / recording data);
 * 3: a DVR reports its status bit 6 clear (lParam n); 4: PTZ state changed or a
 * refresh was requested (lParam n). */
#define ONWATCH_MSG_FRAME_INFO (WM_USER + 1001)
/* Session messages: id ONWATCH_MSG_SESSION(n), wParam one of ONWATCH_SESSION_... */
#define ONWATCH_MSG_SESSION(n) (WM_USER + 1099 + (n))
#define ONWATCH_SESSION_LOST 1            /* lParam: the session record */
#define ONWATCH_SESSION_RELOGGED 2        /* lParam: the session record */
#define ONWATCH_SESSION_EXTRA_OPTION 3    /* lParam: 0 off, 1 on */
#define ONWATCH_SESSION_RECONNECTING 4    /* lParam: the session record */
#define ONWATCH_SESSION_RECONNECT_WAIT 5  /* lParam: the session record */
/* Engine warnings: id ONWATCH_MSG_ENGINE_WARNING(n), wParam n, lParam 1 for
 * engine code -4, 0 for engine code -3. */
#define ONWATCH_MSG_ENGINE_WARNING(n) (WM_USER + 1115 + (n))
/* An event notice: wParam n, lParam the session's DvrEventNotice. */
#define ONWATCH_MSG_EVENT_NOTICE (WM_USER + 1132)
/* The first recording data without signal: wParam n, lParam 0. */
#define ONWATCH_MSG_NO_SIGNAL (WM_USER + 1133)

/* ---- Device blocks ---------------------------------------------------------------- */

/* The extra option of device types 23 and 35. 8 bytes. */
typedef struct DvrExtraOptionBlock {
  int32_t enabled;   /* the session's wish: 1 on */
  int32_t selected;  /* 1 while the session is in the engine's selection mask */
} DvrExtraOptionBlock;

#define DVR_TITLE_BLOCK_CAMERAS 16
#define DVR_TITLE_BLOCK_TITLE_SIZE 16

/* Title settings of DVR types 31, 39 and 40. 268 bytes. */
typedef struct DvrTitleBlock {
  int32_t titleDisplay;  /* the device's DVR.Display Title setting */
  int32_t view;          /* type 31: 1 = all four cameras, 2..5 = camera 1..4 */
  int32_t dateFormat;    /* the device's DVR.Misc DateFormat */
  char titles[DVR_TITLE_BLOCK_CAMERAS][DVR_TITLE_BLOCK_TITLE_SIZE]; /* camera 1 first */
} DvrTitleBlock;

/* ---- Connect block ------------------------------------------------------------------- */

typedef struct DvrConnectChannel {
  uint8_t cameraKind;  /* 0 plain camera; 11, 18, 28 PTZ cameras */
  uint8_t ptzAddress;
  uint8_t reserved[6];
} DvrConnectChannel;

/* Handed to the engine's device connect (604 bytes); fields marked (engine)
 * are filled by the engine. The session keeps a copy after connecting. */
typedef struct DvrConnectBlock {
  char userName[DVR_LOGIN_TEXT_SIZE];
  char password[DVR_LOGIN_TEXT_SIZE];
  char address[DVR_LOGIN_TEXT_SIZE];
  uint16_t httpPort;
  uint16_t deviceType;           /* (engine) */
  uint8_t connectOption1;
  uint8_t recordingMode;
  uint8_t audioWanted;
  uint8_t devicePropertyByte2;
  uint8_t devicePropertyByte1;
  uint8_t pixelFormat;           /* 1 for a new session (engine may change it) */
  uint8_t reconnect;             /* 1 when a lost session is logged in again */
  uint8_t reserved107[49];
  uint16_t videoWidth;           /* (engine) */
  uint16_t videoHeight;          /* (engine) */
  uint8_t reserved160[4];
  uint8_t connectOption2;        /* (engine may change it) */
  uint8_t reserved165[43];
  uint8_t ownCameraKind;         /* (engine) camera kind of the device's own camera */
  uint8_t ownPtzAddress;         /* (engine) */
  uint8_t reserved210[10];
  DvrConnectChannel channels[17]; /* (engine) channels 0..16 */
  uint8_t reserved356[96];
  char recordingName[36];        /* (engine) may be empty */
  int32_t extraOptionEnabled;    /* sent; engine may change it */
  int32_t extraOptionSelected;   /* sent */
  int32_t channelSelect;         /* (engine) nonzero: the DVR accepts channel selection */
  int32_t channelCount;          /* (engine) number of video channels */
  uint8_t reserved504[4];
  char deviceValueText[16];      /* (engine) four comma-separated hexadecimal numbers */
  int32_t statusOnly;
  int32_t viewValue;             /* types 39 and 40, sent when reconnecting */
  uint8_t reserved532[72];
} DvrConnectBlock;

/* ---- Records of the frame path (built by the engine or the library) ---------------- */

/* Recording information of the last recording data (100 bytes). */
typedef struct DvrBitsInfo {
  char sessionName[64];
  uint8_t infoByte1;
  uint8_t infoByte2;
  uint8_t infoByte3;
  uint8_t infoByte4;
  char infoText[32];
} DvrBitsInfo;

/* Information of the last picture (86 bytes). Declared with 2-byte packing:
 * its 32-bit fields sit where natural alignment would leave a 2-byte tail. */
#pragma pack(push, 2)
typedef struct DvrImageInfo {
  char sessionName[50];
  uint8_t timeStampValid;
  uint8_t pictureByte4;
  int32_t valueA;
  int32_t valueB;
  int32_t valueC;
  SYSTEMTIME timeStamp;
  uint16_t width;
  uint16_t height;
  uint8_t pictureByte1;
  uint8_t pictureByte2;
} DvrImageInfo;
#pragma pack(pop)

/* A decoded picture, built by the engine and passed to QIV_GetRawImage. */
typedef struct DvrLiveImage {
  const void* pixels;
  int32_t width;
  int32_t height;
  int32_t valueC;
  int32_t valueB;
  int32_t valueA;
  uint8_t reserved24[81];
  uint8_t pictureByte1;
  uint8_t reserved106[2];
  uint8_t pictureByte2;
  uint8_t reserved109[3];
  uint8_t pictureByte3;
  uint8_t reserved113[3];
  uint8_t timeStampValid;
  uint8_t line625;               /* 1 for a 288-line video system, 0 for 240 lines */
  uint8_t pictureByte4;
  uint8_t reserved119[3];
  SYSTEMTIME timeStamp;
  uint8_t reserved138[110];
  int32_t infoTextPresent;
  char infoText[64];
  int32_t extraTextPresent;
  char extraText[64];
  int32_t overlayTextPresent;
  char overlayText[132];         /* key:value items separated by ";" */
  int32_t dvrStatus;             /* bit 7, bit 6, channel number in the low 5 bits */
  uint8_t reserved524[4];
  int32_t viewValue;
  int32_t viewKind;
} DvrLiveImage;

/* A piece of recording data, built by the engine and passed to QIV_GetBits. */
typedef struct DvrLiveBits {
  uint8_t reserved0[8];
  const void* recordingData;     /* NULL: nothing to record */
  uint8_t reserved12[4];
  uint8_t infoByte1;
  uint8_t reserved17;
  uint8_t infoByte2;
  uint8_t reserved19[3];
  uint8_t recordingStateB;
  uint8_t reserved23[3];
  uint8_t recordingStateA;
  uint8_t reserved27[5];
  uint8_t signalPresent;         /* 0: no signal */
  uint8_t reserved33;
  uint8_t dataKind;              /* 3, 6 and 7 carry no recording state */
  uint8_t reserved35;
  uint8_t infoByte3;
  uint8_t reserved37[23];
  char infoText[32];
  uint8_t reserved92[48];
  uint8_t infoByte4;
  uint8_t reserved141[3];
} DvrLiveBits;

/* A block of PCM samples, built by the engine and passed to QIV_GetRawAudio. */
typedef struct DvrLiveAudioPacket {
  const void* samples;
  uint16_t length;               /* bytes */
  uint8_t reserved6[2];
  DvrWaveFormat format;
  uint8_t queueDepth;            /* out: buffers queued after the call */
  uint8_t reserved29[3];
} DvrLiveAudioPacket;

/* ---- Session record ------------------------------------------------------------------ */

/* A callback pair given to StartRun. */
typedef struct DvrCallbackPair {
  DvrDisplayCallback function;
  void* user;
} DvrCallbackPair;

/* One live session (1592 bytes on a 32-bit target). The host may read it; the
 * library writes it from its own threads and the engine's, so a host that reads
 * flags while the session runs sees a recent value, not a snapshot. */
typedef struct DvrLiveSession {
  DvrLoginParams login;
  DvrConnectBlock* keptConnect;   /* the copy kept after connecting, or NULL */
  int32_t frameWidth;             /* of the last frame */
  int32_t frameHeight;
  void* convertedFrame;           /* width x height x 4 bytes, or NULL */
  DvrDisplayCallback displayCallback;
  void* displayUser;
  DvrDisplayCallback secondCallback; /* stored by StartRun, never called */
  void* secondUser;
  DvrBitsInfo bitsInfo;
  DvrImageInfo imageInfo;
  uint8_t reserved1378[2];
  int32_t mapImageShow;
  int32_t mapEventShow;
  HANDLE frameSemaphore;          /* opaque: the library's frame lock */
  uint8_t reserved1392[4];
  HANDLE sessionLock;             /* opaque: the library's session lock */
  int32_t loggedIn;
  int32_t lost;                   /* the connection failed; waits for reconnection */
  int32_t loggingOut;
  int32_t running;                /* set by StartRun */
  uint8_t displayed;
  uint8_t reserved1417[3];
  int32_t hasAudio;
  char name[32];                  /* "Live%d" with the session number */
  int32_t reconnectPasses;        /* visits of the reconnect worker without success */
  int32_t quickWait;              /* retry only 6 s after the last attempt */
  int32_t slowWait;               /* retry only every 30 s */
  uint8_t reserved1468[4];
  uint64_t reconnectStamp;        /* monotonic mark of the last attempt, library units */
  int32_t warningPosted;
  int32_t firstFrame;
  uint8_t recordingState[2];      /* the last two recording state bytes */
  uint8_t reserved1490[2];
  int32_t motionCopyOn;
  void* motionCopyBuffer;
  HANDLE motionCopyEvent;
  uint8_t reserved1504[4];
  uint8_t displayMode;            /* 0 hidden, 2 video, 3 video and audio */
  uint8_t reserved1509[3];
  int32_t noSignalNotice;
  void* deviceBlock;              /* DvrEventNotice, DvrExtraOptionBlock, DvrTitleBlock or NULL */
  int32_t dvrStatus;
  int32_t refreshRequest;
  int32_t ptzBaudRates[16];       /* baud rate codes, channel 1 first */
} DvrLiveSession;

/* ---- Pictures, display and audio ------------------------------------------------------ */

/* The largest picture the motion copy writes: a host's motion buffer
 * (SetMotionSettingSwitch) must hold this many bytes. */
#define DVR_MOTION_BUFFER_SIZE (352 * 288 * 4)

/* ---- Configuration records -------------------------------------------------------------- */

typedef struct DvrGeneralConfig {
  int32_t turboStep;
  char language[32];
  int32_t maxLog;
  char defaultLanguage[32];
  char deviceTitle[32];
} DvrGeneralConfig;

typedef struct DvrAccountUser {
  char userName[32];
  char password[32];
  int32_t level;     /* 0 supervisor, 1 power user, 2 user, 3 guest */
  int32_t lifetime;  /* 0 one minute, 1 five minutes, 2 ten minutes, 3 one hour, 4 one day, 5 unlimited */
} DvrAccountUser;

#define DVR_ACCOUNT_USERS 30

typedef struct DvrAccountConfig {
  int32_t maxUsers;
  int32_t userCount;
  uint8_t reserved8[32];
  DvrAccountUser users[DVR_ACCOUNT_USERS]; /* user 1 first */
  int32_t anonymousLogin;  /* 1 enabled, 0 disabled */
} DvrAccountConfig;

/* The time server settings (query code 27, and inside DvrNetworkConfig). */
typedef struct DvrSntpConfig {
  int32_t gmt;
  int32_t gmtOffset;  /* minutes from UTC */
  int32_t method;     /* 0 automatic, 1 manual */
  char serverName[32];
} DvrSntpConfig;

/* The address filter part of DvrNetworkConfig (also the record of write code 34). */
typedef struct DvrNetworkFilter {
  int32_t writeSelection;
  int32_t errorCount;
  int32_t errorLocktime;  /* minutes */
  uint8_t icmp8;          /* 1 enabled */
  uint8_t enabled;        /* 1 yes */
  uint8_t inputPolicy;    /* 1 allow, 0 deny */
  uint8_t reserved15;
  char inputRules[1024];
} DvrNetworkFilter;

typedef struct DvrNetworkConfig {
  int32_t bootProto;  /* 0 static, 1 PPPoE, 2 DHCP */
  char ipAddress[20];
  char defaultRouter[20];
  char subnetMask[20];
  char dnsServer1[20];
  char dnsServer2[20];
  int32_t webPort;
  char pppoeUsername[32];
  char pppoePassword[32];
  uint8_t dnsUpdateEnabled;  /* 1 yes */
  uint8_t reserved173[3];
  char dnsUpdateUsername[32];
  char dnsUpdateDefaultUsername[32];
  char dnsUpdatePassword[32];         /* as read: the current password */
  char dnsUpdatePasswordToWrite[32];  /* reading stores the current password here too */
  char dnsUpdateDomain[64];
  int32_t dnsName;  /* 0 custom, 1 dyndns, 2 statdns, 3 the "orvane" service */
  char ddnsAuthText[32];      /* filled by the host for a DDNS registration */
  char ddnsAuthCookie[1024];  /* filled by the host for a DDNS registration */
  int32_t ddnsRegistered;
  char smtpSender[64];
  char smtpMailServer[32];
  char smtpReceivers[1024];
  uint8_t smtpAuthEnabled;  /* 1 yes */
  uint8_t reserved2553[3];
  char smtpAuthUsername[32];
  char smtpAuthPassword[32];
  char ftpUsername[32];
  char ftpPassword[32];
  int32_t ftpPort;
  char ftpServer[256];
  char ftpDirectory[256];
  DvrSntpConfig sntp;
  char macAddress[32];
  uint8_t upnpEnabled;  /* 1 yes */
  uint8_t reserved3277[3];
  char upnpFriendlyName[64];
  DvrNetworkFilter filter;
} DvrNetworkConfig;

typedef struct DvrNotificationConfig {
  int32_t triggerAlarm;     /* 1 enable */
  int32_t triggerMotion;    /* 1 enable */
  int32_t triggerDuration;
  int32_t method;           /* 0 FTP, 1 mail, 2 both, 3 none */
  int32_t mediaType;        /* 0 MPEG4, 1 JPEG, 2 H264 */
  int32_t recordTime;
} DvrNotificationConfig;

/* A video setting: its code, and the text the host fills for writing. */
typedef struct DvrVideoSetting {
  int32_t code;  /* resolution: 0 QVGA, 1 VGA, 2 CIF, 3 4CIF; quality: 0 best .. 3 basic */
  char text[16];
} DvrVideoSetting;

typedef struct DvrVideoConfig {
  int32_t number;
  int32_t brightness;
  int32_t contrast;
  int32_t hue;
  int32_t saturation;
  int32_t system;           /* 0 NTSC, 1 PAL */
  int32_t framerate;        /* as read */
  int32_t framerateToWrite; /* reading keeps it equal to the framerate read */
  int32_t streamFormat;     /* 0 MPEG4, 1 MJPG */
  int32_t adslSpeed;
  DvrVideoSetting jpegResolution;
  DvrVideoSetting jpegQuality;
  DvrVideoSetting mpeg4Resolution;
  DvrVideoSetting mpeg4Quality;
  DvrVideoSetting h264Resolution;
  DvrVideoSetting h264Quality;
} DvrVideoConfig;

typedef struct DvrAudioConfig {
  int32_t activeChannel;
} DvrAudioConfig;

typedef struct DvrPropertiesConfig {
  char sbootVersion[8];
  char kernelVersion[8];
  char applicationVersion[8];
  char xmlVersion[8];
  char mcuVersion[8];
  char firmwareVersion[128];  /* from Firmware.cgi */
} DvrPropertiesConfig;

typedef struct DvrDaylightSavingConfig {
  int32_t enable;  /* 1 on */
  char daylightStart[32];
  char daylightEnd[32];
  char adjustTime[72];
} DvrDaylightSavingConfig;

/* One line of a DVR timer: six schedule bytes (a 48-bit pattern of the day). */
typedef struct DvrTimerLine {
  uint8_t schedule[6];
  uint8_t reserved[2];
} DvrTimerLine;

typedef struct DvrMiscConfig {
  char serialType[32];
  char baudRate[32];
  char hostId[4];
  int32_t externalIo;          /* 1 on */
  int32_t buzzerEnable;        /* these six: 1 on */
  int32_t buzzerMotion;
  int32_t buzzerAlarm;
  int32_t buzzerHddNearFull;
  int32_t buzzerVideoLoss;
  int32_t buzzerKeyInput;
  int32_t buzzerDuration;
  int32_t videoSystem;         /* 0 NTSC, 1 PAL */
  int32_t currentHddNum;
  int32_t daylightSavingEnable;
  char daylightStart[32];
  char daylightEnd[32];
  char adjustTime[72];
  int32_t menuTimeout;
  int32_t menuAutoKeyLock;
  int32_t deInterlace;         /* 1 on */
  int32_t dateFormat;
  int32_t motionDuration;
  int32_t eventDuration;
} DvrMiscConfig;

typedef struct DvrDisplayConfig {
  int32_t fullScreenSeqDuration;
  int32_t quadSeqDuration;
  int32_t callMonitorDuration;
  int32_t title;        /* 1 on */
  int32_t event;        /* 1 on */
  int32_t quickStatus;  /* 1 on */
} DvrDisplayConfig;

typedef struct DvrChannelConfig {
  int32_t writeSelection;  /* bit 0 Title, bit 1 Cov, bit 2 Record */
  char title[32];
  int32_t brightness;
  int32_t contrast;
  int32_t sue;             /* saturation */
  int32_t hue;
  int32_t cov;             /* 1 yes */
  int32_t record;          /* 1 yes */
} DvrChannelConfig;

typedef struct DvrAttachedDevice {
  int32_t deviceType;      /* 0 camera, 1 PTZ, 255 another kind named by the text */
  char deviceTypeText[32];
  int32_t id;              /* PTZ address */
  int32_t protocol;        /* 0 "P-D", 1 "NORMAL", 2 "ZRP450" */
  int32_t rate;            /* 0 2400, 1 9600, 2 19200, 3 38400, 4 57600, 5 115200 */
} DvrAttachedDevice;

typedef struct DvrMotionDetection {
  int32_t detect;          /* 1 on */
  int32_t ls;
  int32_t ss;
  int32_t ts;              /* "Threshold" on device types 39 and 40 */
  int32_t re;
  int32_t alarm;           /* 0 "N.C.", 1 "N.O.", 2 off */
  int32_t maskArea[24];
} DvrMotionDetection;

#define DVR_CHANNELS 16

typedef struct DvrDvrConfig {
  uint8_t reserved0[4];
  int32_t motionTimerEnable;         /* 1 on */
  int32_t motionTimerLineSelection;  /* bit k selects line k+1 for writing */
  DvrTimerLine motionTimerLines[7];
  int32_t recordTimerEnable;
  int32_t recordTimerLineSelection;
  DvrTimerLine recordTimerLines[7];
  DvrMiscConfig misc;
  DvrChannelConfig channels[DVR_CHANNELS];
  int32_t deviceWriteChannel;        /* 1..16 */
  int32_t deviceWriteSelection;
  DvrAttachedDevice devices[DVR_CHANNELS];
  int32_t detectionWriteChannel;     /* 1..16 */
  int32_t detectionWriteSelection;
  DvrMotionDetection detection[DVR_CHANNELS];
  int32_t searchMaxList;
  int32_t recordImageSize;           /* 0 CIF, 1 frame, 2 field */
  char recordImageSizeText[16];      /* filled by the host for writing */
  int32_t manualRecordIps;
  int32_t eventRecordIps;
  int32_t timerRecordIps;
  int32_t recordQuality;             /* 0 best, 1 high, 2 normal, 3 basic */
  char recordQualityText[16];        /* filled by the host for writing */
  int32_t manualRecord;              /* 1 on */
  int32_t eventRecord;               /* 1 on */
  int32_t timerRecord;               /* 1 on */
  int32_t groupFix;                  /* nonzero FIX, zero GROUP */
  int32_t overwrite;                 /* 1 yes */
  int32_t preAlarmRecord;            /* 1 on */
  DvrDisplayConfig display;
} DvrDvrConfig;

typedef struct DvrCameraSystemConfig {
  char title[32];
  char position[8];    /* "U-L", "U-R", "D-L" or "D-R" */
  int32_t id;
  int32_t display;     /* 0 off, 1 camera, 2 preset, 3 all */
  int32_t isTiltUpLimit;
  int32_t localControl;
  char turboStep[4];
  char baudrate[8];
  int32_t speedPan;
  int32_t speedTilt;
  int32_t speedZoom;
  int32_t speedFocus;
  int32_t exposureLimits;
} DvrCameraSystemConfig;

typedef struct DvrImageControl {
  int32_t value;
  int32_t defaultValue;
  int32_t max;
  int32_t min;
} DvrImageControl;

typedef struct DvrPreset {
  int32_t number;
  char name[16];
  int32_t pan;
  int32_t tilt;
  int32_t zoom;
  int32_t focus;
} DvrPreset;

typedef struct DvrCruiseAnchor {
  int32_t number;
  int32_t presetNo;
  int32_t dwellTime;
  int32_t speedPan;
  int32_t speedTilt;
  int32_t speedZoom;
  int32_t speedFocus;
} DvrCruiseAnchor;

#define DVR_CAMERA_PRESETS 16
#define DVR_CRUISE_ANCHORS 16
#define DVR_CRUISE_SEQUENCES 4

typedef struct DvrCruiseSequence {
  int32_t nameWriteFlag;
  char name[16];
  int32_t count;
  char anchorNo[64];        /* anchor numbers separated by ";" */
  uint8_t anchorOrder[16];  /* anchor numbers 1..16 in the order of anchorNo, the rest 0 */
  int32_t anchorCursor;     /* reading aid */
  int32_t lastAnchorNumber; /* reading aid */
  DvrCruiseAnchor anchors[DVR_CRUISE_ANCHORS];
} DvrCruiseSequence;

typedef struct DvrCameraConfig {
  uint8_t reserved0[4];
  DvrCameraSystemConfig system;
  DvrImageControl mirror;
  DvrImageControl backLight;
  DvrImageControl brightness;
  DvrImageControl colorness;
  DvrImageControl agc;
  DvrImageControl sharpness;
  DvrImageControl whiteBalance;
  DvrImageControl shutter;
  DvrImageControl iris;
  DvrImageControl autoFocus;
  int32_t presetCount;
  int32_t presetCursor;      /* reading aid */
  int32_t lastPresetNumber;  /* reading aid */
  DvrPreset presets[DVR_CAMERA_PRESETS];
  int32_t cruiseWriteSelection;
  int32_t cruiseMode;        /* 0 sequence, 1 auto pan */
  int32_t cruiseActiveSeq;
  int32_t cruiseSmartSorting; /* 1 enable */
  int32_t autoPanLeftLimit;
  int32_t autoPanRightLimit;
  int32_t autoPanSpeed;
  DvrCruiseSequence sequences[DVR_CRUISE_SEQUENCES];
  int32_t trackingLimitP1;
  int32_t trackingLimitP2;
  int32_t trackingTime;
  int32_t detectionWriteSelection;
  int32_t detectionSensitivity;
  int32_t detectionLs;
  int32_t detectionMaskArea[50];
} DvrCameraConfig;

/* The write selection header of DvrConfigAllRecord: which sections and items a
 * whole-configuration write sends. Reading never touches it. */
typedef struct DvrConfigWriteSelection {
  uint32_t sections;
  uint32_t general;
  uint32_t notification;
  uint32_t network;
  uint32_t dns;
  uint32_t mail;
  uint32_t ftp;
  uint32_t upnp;
  uint32_t video;
  uint32_t dvrSystem;
  uint32_t dvrRecording;
  uint32_t dvrTimers;
  uint32_t dvrAlarm;
  uint32_t dvrDisplay;
  uint32_t cameraImage;
  uint32_t cameraSystem;
  uint32_t cameraTracking;
  uint32_t cameraDaylight;
} DvrConfigWriteSelection;

/* Everything a device reports (query code 1). 14764 bytes. */
typedef struct DvrConfigAllRecord {
  DvrConfigWriteSelection writeSelection;
  DvrGeneralConfig general;
  DvrAccountConfig account;
  DvrNetworkConfig network;
  DvrVideoConfig video;
  DvrNotificationConfig notification;
  DvrAudioConfig audio;
  DvrDvrConfig dvr;
  DvrPropertiesConfig properties;
  DvrCameraConfig camera;
  DvrDaylightSavingConfig daylight;
} DvrConfigAllRecord;

/* ---- Device state and list answers --------------------------------------------------- */

typedef struct DvrOnlineUser {
  char userName[32];
  char address[32];
  int32_t level;     /* 0 supervisor, 1 power user, 2 user, 3 guest */
  uint8_t media;     /* 1 MPEG4, 2 JPEG, 3 MPEG4+audio, 4 JPEG+audio, 5 H264, 6 H264+audio */
  uint8_t reserved[3];
} DvrOnlineUser;

typedef struct DvrOnlineUsersRecord {
  int32_t onlineNumber;
  DvrOnlineUser users[10];
} DvrOnlineUsersRecord;

typedef struct DvrClientAddressRecord {
  char address[32];
  int32_t port;
} DvrClientAddressRecord;

typedef struct DvrDeviceTimeRecord {
  int32_t reserved;
  SYSTEMTIME time;  /* day of week and milliseconds stay 0 */
} DvrDeviceTimeRecord;

typedef struct DvrEventLogEntry {
  int32_t first;
  int32_t second;
  SYSTEMTIME time;
  int32_t third;
  char text[32];
} DvrEventLogEntry;

#define DVR_EVENT_LOG_ENTRIES 18

typedef struct DvrEventLogRecord {
  int32_t entryCount;
  DvrEventLogEntry entries[DVR_EVENT_LOG_ENTRIES];
} DvrEventLogRecord;

/* One entry of a recording search list: a process-heap block owned by the host. */
typedef struct DvrSearchNode {
  char name[16];  /* the first word of the line */
  int32_t number;
  SYSTEMTIME time;
  struct DvrSearchNode* previous;  /* NULL for the first */
  struct DvrSearchNode* next;      /* NULL for the last */
} DvrSearchNode;

typedef struct DvrDiskListRecord {
  int32_t active;
  int32_t disks[255];
  int32_t diskCount;
  int32_t searchCount;
  DvrSearchNode* firstNode;
  DvrSearchNode* lastNode;
} DvrDiskListRecord;

typedef struct DvrPtzLimitsRecord {
  int32_t panLeftLimit;
  int32_t panRightLimit;
  int32_t tiltUpLimit;
  int32_t tiltDownLimit;
  int32_t zoomWideLimit;
  int32_t zoomTeleLimit;
} DvrPtzLimitsRecord;

typedef struct DvrPtzLocationRecord {
  int32_t pan;
  int32_t tilt;
  int32_t zoom;
  int32_t focus;
} DvrPtzLocationRecord;

typedef struct DvrPtzPresetEntry {
  int32_t number;
  char name[32];
} DvrPtzPresetEntry;

/* The PTZ preset list (query code 23): the library writes at most this many
 * entries, from the start; entries it does not write are left as they were. */
#define DVR_PTZ_PRESET_LIST_ENTRIES 16
typedef struct DvrPtzPresetListRecord {
  DvrPtzPresetEntry entries[DVR_PTZ_PRESET_LIST_ENTRIES];
} DvrPtzPresetListRecord;

typedef struct DvrLoginInfoRecord {
  char firmwareVersion[128];
  char streamFormat[32];
  uint16_t deviceType;
  uint8_t reserved[2];
} DvrLoginInfoRecord;

typedef struct DvrCapabilityRecord {
  char productType[32];
  uint16_t deviceType;
  uint8_t reserved34[2];
  int32_t videoInputNum;   /* -1 when the answer does not say */
  int32_t videoStreamNum;
  int32_t videoOutputNum;
  char videoFormat[32];
  char videoFormatDefault[16];
  char videoResolution[32];
  char videoQuality[32];
  int32_t audioInputNum;
  int32_t audioOutputNum;
} DvrCapabilityRecord;

#define DVR_DDNS_IMAGE_BYTES 10244

typedef struct DvrDdnsImageRecord {
  char cookie[1024];
  int32_t imageLength;
  uint8_t reserved[8];
  uint8_t image[DVR_DDNS_IMAGE_BYTES];
} DvrDdnsImageRecord;

/* Who to ask when no session exists (query codes 19, 20, 25, 30). */
typedef struct DvrConnectionParams {
  char userName[32];
  char password[32];
  char address[32];
  char port[32];      /* decimal text */
  char command[32];   /* search command (code 20) */
  int32_t diskNumber; /* code 20 */
  int32_t listNumber; /* code 20 */
} DvrConnectionParams;

/* ---- Query codes of GetDeviceConfig --------------------------------------------------- */

enum OnwatchQueryCode {
  ONWATCH_QUERY_ALL = 1,                /* DvrConfigAllRecord */
  ONWATCH_QUERY_GENERAL = 2,            /* DvrGeneralConfig */
  ONWATCH_QUERY_NETWORK = 3,            /* DvrNetworkConfig */
  ONWATCH_QUERY_NOTIFICATION = 4,       /* DvrNotificationConfig */
  ONWATCH_QUERY_VIDEO = 5,              /* DvrVideoConfig */
  ONWATCH_QUERY_CAMERA = 6,             /* DvrCameraConfig */
  ONWATCH_QUERY_DVR = 7,                /* DvrDvrConfig */
  ONWATCH_QUERY_DVR_CAMERAS = 8,        /* DvrDvrConfig */
  ONWATCH_QUERY_ONLINE_USERS = 10,      /* DvrOnlineUsersRecord */
  ONWATCH_QUERY_USERS = 12,             /* DvrAccountConfig */
  ONWATCH_QUERY_FIRMWARE = 13,          /* DvrPropertiesConfig */
  ONWATCH_QUERY_TIME = 14,              /* DvrDeviceTimeRecord */
  ONWATCH_QUERY_LOG_LATEST = 15,        /* DvrEventLogRecord */
  ONWATCH_QUERY_LOG_BACKWARD = 16,      /* DvrEventLogRecord */
  ONWATCH_QUERY_LOG_FORWARD = 17,       /* DvrEventLogRecord */
  ONWATCH_QUERY_DISKS = 19,             /* DvrDiskListRecord; parameters: DvrConnectionParams */
  ONWATCH_QUERY_SEARCH_LIST = 20,       /* DvrDiskListRecord; parameters: DvrConnectionParams */
  ONWATCH_QUERY_PTZ_LIMITS = 21,        /* DvrPtzLimitsRecord */
  ONWATCH_QUERY_PTZ_LOCATION = 22,      /* DvrPtzLocationRecord */
  ONWATCH_QUERY_PTZ_PRESETS = 23,       /* DvrPtzPresetListRecord */
  ONWATCH_QUERY_CRUISE_ANCHORS = 24,    /* DvrCameraConfig, not cleared; parameters: int* sequence */
  ONWATCH_QUERY_LOGIN_INFO = 25,        /* DvrLoginInfoRecord; parameters: DvrConnectionParams */
  ONWATCH_QUERY_STATIC_NETWORK = 26,    /* DvrNetworkConfig */
  ONWATCH_QUERY_SNTP = 27,              /* DvrSntpConfig */
  ONWATCH_QUERY_CLIENT_ADDRESS = 28,    /* DvrClientAddressRecord */
  ONWATCH_QUERY_DDNS_IMAGE = 29,        /* DvrDdnsImageRecord */
  ONWATCH_QUERY_CAPABILITY = 30         /* DvrCapabilityRecord; parameters: DvrConnectionParams */
};

/* ---- Exports ------------------------------------------------------------------------------ */

/* Starts the library: keeps engine (NULL: the engine of an earlier call) and
 * registers the callbacks with it, resolves DBAddRecord from database and the
 * recorder exports from recorder (either may be NULL: the calls that need them
 * are skipped), and starts the reconnect worker. A repeated call keeps the
 * sessions and the running worker. Host thread. Returns 1. */
DVR_EXPORT int LiveDllInitial(HMODULE database, HMODULE recorder, DvrLiveEngine* engine);

/* Logs out every session, ends the reconnect worker (it has ended when this
 * returns) and frees everything. A no-op when the library is not started. */
DVR_EXPORT void LiveDllClose(void);

/* Sets the message channel and returns it. */
DVR_EXPORT unsigned char SetMsgChannel(unsigned char channel);

/* Accepts a callback and does nothing (also exported as LiveRegCallback). */
DVR_EXPORT void LiveRegMapCallback(void* callback);

/* finish 0: suspends reconnection until the next Login with parameters (waits
 * up to 5 s for the worker to park); nonzero: ends the reconnect worker. Both
 * forget every pending reconnection; lost sessions stay lost. */
DVR_EXPORT void LiveSetCloseAll(int finish);

/* Logs in. With parameters: a new session in the lowest free slot; session,
 * and the caller's block receives the engine's connect option byte 2 at offset
 * 13. Without parameters: logs session in again (window, audioNow and volume
 * are ignored). audioNow may be NULL. Returns the session number 1..16; 0 when
 * every slot is taken or a text of the block (address, user name, password) is
 * not NUL-terminated within its field; -1 when memory cannot be had; otherwise
 * the engine's failing answer to connect or stream start (0 or negative).
 * Blocks for the engine's connect and the device queries. Host thread. */
DVR_EXPORT int Login(unsigned char session, HWND window, DvrLoginParams* parameters, int* audioNow,
                     unsigned short volume);

/* Starts the pictures of a logged-in session. display and second may be NULL. */
DVR_EXPORT void StartRun(unsigned char session, const DvrCallbackPair* display, const DvrCallbackPair* second);

/* Ends a session and frees its record. 1 if the session existed, else 0. Waits
 * for a reconnection attempt of that session to finish. */
DVR_EXPORT int Logout(unsigned char session);

/* Copies the device address and port of parameters into the session, for later
 * reconnections. Returns the session record, or NULL when there is no such
 * session or the address is not NUL-terminated within its field. */
DVR_EXPORT DvrLiveSession* SetLoginParams(unsigned char session, const DvrLoginParams* parameters);

/* The session record, or NULL. Valid until the session is logged out. */
DVR_EXPORT DvrLiveSession* GetLoginParams(unsigned char session);

/* Copies the session's kept connect block (sizeof(DvrConnectBlock) bytes) to
 * destination. 0 when there is no session, no kept block or destination is NULL. */
DVR_EXPORT int GetLoginGetParams(unsigned char session, void* destination);

/* Switches the extra option of device types 23 and 35: kind 1 switches
 * session's option to *value, kind 2 selects session (0: none), kind 3 selects
 * by enabled state. 1 on success, else 0. */
DVR_EXPORT int SetServerExtraParam(unsigned char session, unsigned char kind, int* value);

/* Reads a device's settings or state for an ONWATCH_QUERY_... code into record
 * (the record type the code names). Returns 1 when the answer was received and
 * parsed, else 0; ONWATCH_QUERY_CAPABILITY returns the engine's answer to the
 * request (1 when answered). Blocks for the request. Host thread; calls for
 * different sessions may run at once. */
DVR_EXPORT int GetDeviceConfig(int session, unsigned int code, void* parameters, void* record);

/* Sets the base URL (ending in "/") of the DDNS registration server; NULL
 * restores the build's default, "" turns DDNS requests off. */
DVR_EXPORT void LiveSetDdnsServer(const char* baseUrl);

/* ==== Device writes, PTZ and DVR commands, device clock ============================== */

/* Write codes of SetDeviceConfig, each with the record it reads. A record
 * text must be NUL-terminated within its field unless its comment says it is
 * cut (a write with an unterminated text returns 0 and sends nothing). */
enum OnwatchWriteCode {
  ONWATCH_WRITE_ALL = 1,               /* DvrConfigAllRecord, by its write selection header */
  ONWATCH_WRITE_PTZ_PAN = 2,           /* int32_t pan */
  ONWATCH_WRITE_PTZ_LOCATION = 3,      /* DvrPtzLocationRecord */
  ONWATCH_WRITE_PTZ_POINT = 4,         /* DvrPtzPointWrite (x and y may be flipped in place) */
  ONWATCH_WRITE_SERIAL_COMMAND = 5,    /* DvrSerialCommandWrite */
  ONWATCH_WRITE_PTZ_CALIBRATION = 6,   /* int32_t step: 1 start, 2 storage, 3 exit */
  ONWATCH_WRITE_DVR_KEY = 7,           /* DvrDvrKeyWrite */
  ONWATCH_WRITE_DVR_CHANNEL = 8,       /* int32_t channel to show */
  ONWATCH_WRITE_COLOUR = 9,            /* DvrColourWrite */
  ONWATCH_WRITE_CLOCK = 10,            /* DvrClockWrite */
  ONWATCH_WRITE_AUDIO_CHANNEL = 11,    /* int32_t channel */
  ONWATCH_WRITE_CLEAR_EVENT_LOG = 12,  /* no record */
  ONWATCH_WRITE_DELETE_USER = 13,      /* DvrUserWrite (only the user name is read) */
  ONWATCH_WRITE_ADD_USER = 14,         /* DvrUserWrite */
  ONWATCH_WRITE_UPDATE_USER = 15,      /* DvrUserWrite */
  ONWATCH_WRITE_MAX_USERS = 16,        /* int32_t */
  ONWATCH_WRITE_ANONYMOUS_LOGIN = 17,  /* int32_t: nonzero enable */
  ONWATCH_WRITE_TIME_SERVER = 18,      /* DvrTimeServerWrite */
  ONWATCH_WRITE_TIME_SYNC = 19,        /* no record */
  ONWATCH_WRITE_MOTION_DETECTION = 20, /* DvrDvrConfig for a DVR, DvrCameraConfig for a camera */
  ONWATCH_WRITE_ATTACHED_DEVICE = 21,  /* DvrDvrConfig */
  ONWATCH_WRITE_DELETE_PRESET = 22,    /* DvrPreset (name cut to its 16 bytes) */
  ONWATCH_WRITE_ADD_PRESET = 23,       /* DvrPreset */
  ONWATCH_WRITE_INSERT_PRESET = 24,    /* DvrPreset */
  ONWATCH_WRITE_UPDATE_PRESET = 25,    /* DvrPreset: empty name and -1 values are left out */
  ONWATCH_WRITE_DELETE_ANCHOR = 26,    /* DvrCruiseAnchorWrite */
  ONWATCH_WRITE_ADD_ANCHOR = 27,       /* DvrCruiseAnchorWrite */
  ONWATCH_WRITE_INSERT_ANCHOR = 28,    /* DvrCruiseAnchorWrite */
  ONWATCH_WRITE_UPDATE_ANCHOR = 29,    /* DvrCruiseAnchorWrite */
  ONWATCH_WRITE_CRUISE = 30,           /* DvrCameraConfig (sequence names cut to 16 bytes) */
  ONWATCH_WRITE_SEARCH_START = 31,     /* DvrSearchStartWrite */
  ONWATCH_WRITE_RAW_PATH = 32,         /* const char*: a path after ".../cgi-bin/", sent as it is */
  ONWATCH_WRITE_DEVICE_PROPERTY = 33,  /* DvrDevicePropertyWrite */
  ONWATCH_WRITE_FILTER = 34            /* DvrNetworkFilter */
};

/* Code 4: a point of the picture to centre on, and an optional zoom. */
typedef struct DvrPtzPointWrite {
  int32_t referenceWidth;   /* the size x and y are measured in */
  int32_t referenceHeight;
  int32_t zoomWidth;
  int32_t x;
  int32_t y;
  int32_t zoomDirection;    /* negative out, positive in, 0 none */
  int32_t channel;          /* below 1: the IP camera itself; 1..16: a PTZ camera behind a DVR */
} DvrPtzPointWrite;

#define DVR_INSTRUCT_WRITE 1
#define DVR_INSTRUCT_MOVE 2
#define DVR_INSTRUCT_LIMIT 3

/* Code 5: a serial command for a PTZ camera on a DVR channel, or (channel 0)
 * for the device's own controller. 16 bytes. */
typedef struct DvrSerialCommandWrite {
  int32_t channel;        /* 0: the device itself; 1..16 */
  int32_t speed;          /* 0..255 */
  int32_t command;        /* command number, 0..1023 */
  uint8_t instructKind;   /* DVR_INSTRUCT_... */
  uint8_t storeFlag;      /* nonzero: store rather than go to (presets of P-D cameras) */
  uint8_t reserved[2];
} DvrSerialCommandWrite;

/* Code 7: a DVR key. */
typedef struct DvrDvrKeyWrite {
  int32_t key;    /* 255: remote control on or off; other keys: a serial command number */
  int32_t value;  /* key 255: nonzero on */
} DvrDvrKeyWrite;

/* Code 9. 20 bytes. */
typedef struct DvrColourWrite {
  int32_t channel;  /* DVRs: 0-based channel, negative = all channels; cameras ignore it */
  int32_t brightness;
  int32_t contrast;
  int32_t hue;
  int32_t saturation;
} DvrColourWrite;

/* Code 10. 20 bytes. */
typedef struct DvrClockWrite {
  int32_t withSeconds;  /* nonzero: the seconds are sent */
  SYSTEMTIME time;      /* day of week and milliseconds are not used */
} DvrClockWrite;

/* Codes 13, 14, 15. 128 bytes. */
typedef struct DvrUserWrite {
  char userName[32];
  char password[32];
  char group[32];
  char lifetime[32];
} DvrUserWrite;

/* Code 18. */
typedef struct DvrTimeServerWrite {
  int32_t gmt;
  int32_t gmtOffset;  /* minutes */
  char serverName[32];
} DvrTimeServerWrite;

/* Codes 26 to 29: one anchor of a cruise sequence. */
typedef struct DvrCruiseAnchorWrite {
  int32_t sequence;
  int32_t anchorNumber;
  int32_t presetNumber;
  int32_t dwellTime;   /* code 29: -1 leaves it out */
  int32_t speedPan;
  int32_t speedTilt;
  int32_t speedZoom;
  int32_t speedCount;  /* code 29: how many of the three speeds are sent (below 1: none) */
} DvrCruiseAnchorWrite;

/* Code 31. 20 bytes. */
typedef struct DvrSearchStartWrite {
  uint8_t diskNumber;
  uint8_t channel;
  uint8_t kind;      /* 0 playback, 1 alarm events, 2 motion events */
  uint8_t reserved;
  SYSTEMTIME start;
} DvrSearchStartWrite;

/* Code 33: the two device property bytes; 255 keeps a byte as it is. */
typedef struct DvrDevicePropertyWrite {
  uint8_t propertyByte1;
  uint8_t propertyByte2;
} DvrDevicePropertyWrite;

/* The point record of SendPtzCommand. 16 bytes. */
typedef struct DvrPtzPoint {
  float x;  /* 0..1 across the picture (command 254) */
  float y;  /* 0..1 down the picture (command 254) */
  uint8_t reserved8[4];
  uint8_t mode;  /* 2: the engine's second command mode (commands 0..70) */
  uint8_t reserved13[3];
} DvrPtzPoint;

#define DVR_PTZ_POINT_COMMAND 254

/* The block handed to the engine's camera command. 16 bytes. */
typedef struct DvrCameraCommandBlock {
  uint32_t target;   /* channel << 16 for device types 7, 8, 9; else 0x1000000 */
  uint32_t flags;    /* 0x10001 point and 255; 0x30000 with a speed; + 0x40000 in mode 2 */
  uint32_t command;  /* command number << 16 (0 for 254 and 255) */
  uint32_t value;    /* the speed, or for 254 the point: pixel x << 16 | pixel y */
} DvrCameraCommandBlock;

/* Changes a device (ONWATCH_WRITE_... code, with its record). Returns 1 when
 * the device accepted the change (ONWATCH_WRITE_AUDIO_CHANNEL: when it
 * answered; ONWATCH_WRITE_DEVICE_PROPERTY: when the engine did it), else 0.
 * 0 without a request for an unknown code or session, a missing record, an
 * unterminated text, or a channel, step, kind or selection out of range. Only
 * the low bytes of session and code count. Requests of any length are sent.
 * Blocks for the requests. Host thread. */
DVR_EXPORT int SetDeviceConfig(int session, unsigned int code, void* record);

/* Moves the camera of a logged-in session: command 0..70, 254 (move to the
 * picture position in point) or 255; channel 0..16. point may be NULL except
 * for command 254. 1 when delivered and accepted, else 0. Host thread. */
DVR_EXPORT int SendPtzCommand(unsigned char session, int channel, unsigned char command, unsigned char speed,
                              const DvrPtzPoint* point);

/* Sends a DVR command (a key, a view or a channel choice) to a logged-in
 * session. value is read for command 255 and for a channel choice; NULL
 * counts as 0. 1 when delivered and accepted, else 0. Host thread. */
DVR_EXPORT int SendDvrCommand(unsigned char session, int command, int* value);

/* Sets the clock of the device of session (low byte of index) to the present
 * time in the device's own time zone (its time-server offset). Does nothing
 * when there is no session or the offset cannot be read. Host thread. */
DVR_EXPORT void LiveHandleServerTime(int index);

/* Starts the engine's broadcast search with the two host values, passed on
 * unchanged. 1 when the engine did it, else 0. Host thread. */
DVR_EXPORT int LiveSearchBroadcast(void* first, void* second);
/* ---- Exports: pictures, display and audio --------------------------------------------- */

/* Shows and hides sessions; session 0 means every session. show nonzero:
 * shows session (with audio when withAudio is nonzero, the session has audio
 * and no other session holds the audio). show 0, hide nonzero: hides session.
 * show 0, hide 0: session 0 hides all; another number shows only that session
 * (audio as chosen by SwitchAudio's preference) and hides the others. The
 * engine is told each new display mode, except for lost sessions (but a single
 * session shown with show nonzero is always told). A session above 16 with
 * show or hide nonzero changes nothing. Host thread. */
DVR_EXPORT void Switchdisplay(unsigned char show, unsigned char hide, unsigned char session, int withAudio);

/* Flips the session's picture through the engine; 1 when the engine accepted
 * (the flip is kept for later connections), else 0 (also for no session). */
DVR_EXPORT int LiveImageFlip(unsigned char session, int flip);

/* Scales a picture of the host's through the engine's image scale. 1 when the
 * engine answered 1; 0 (the engine is not called) for NULL pictures or sizes
 * that are not positive. */
DVR_EXPORT int LiveResizeImage(const void* source, int sourceWidth, int sourceHeight, void* target, int targetWidth,
                               int targetHeight);

/* Stores the session's map image flag; a session that is not shown is told
 * to the engine as shown (show nonzero) or hidden. */
DVR_EXPORT void LiveSwitchMapImageShow(unsigned char session, int show);
/* Stores the session's map event flag. */
DVR_EXPORT void LiveSwitchMapEventShow(unsigned char session, int show);

/* Returns once no picture of the session is being handled. Further
 * arguments are ignored. */
DVR_EXPORT void LiveSetDetectStatus(unsigned char session, ...);

/* Motion copy: on nonzero copies (or scales) every shown picture of the
 * session into buffer (at least DVR_MOTION_BUFFER_SIZE bytes, owned by the
 * host, which keeps it until the copy is switched off or the session logged
 * out) and then sets event (a CreateEventA event, or NULL); on 0 stops it.
 * Takes effect between two pictures. 1 on success, 0 when there is no such
 * session. */
DVR_EXPORT int SetMotionSettingSwitch(unsigned char session, int on, void* buffer, HANDLE event);

/* mode 0: the next picture of a DVR that reports its status posts its PTZ
 * state (ONWATCH_MSG_FRAME_INFO, wParam 4) even when it did not change. */
DVR_EXPORT void LiveUpdateStatus(unsigned char session, unsigned char mode);

/* Sets the test mode (nonzero: recording data is not handed to the recorder
 * module) and returns it. */
DVR_EXPORT int SetTestMode(int mode);

/* Sets the volume of both channels to the low 16 bits of volume (0xFFFF
 * full); it reaches the device at its next open, or at once when volume
 * control is on. 1, or 0 when the library has no audio output. (The playback
 * library exports the same two functions with the same prototypes.) */
DVR_EXPORT int SetAudioVolume(int32_t volume);
/* Nonzero: volume changes reach an open device at once. 1, or 0 when the
 * library has no audio output. */
DVR_EXPORT int SetVolumeCtrl(int on);
/* 1 when the session carries audio, 0 otherwise or when there is no session. */
DVR_EXPORT int bHasAudio(unsigned char session);
/* Switches a session's audio on or off (sessions without audio are left
 * alone); the session that had the audio keeps its mode. Session 0, or
 * remember nonzero, sets the audio preference Switchdisplay uses. */
DVR_EXPORT void SwitchAudio(unsigned char session, int on, int remember);

#ifdef __cplusplus
} /* extern "C" */

/* These exports have C++ linkage (type-decorated names). From C, resolve them
 * with dlsym by the names in the comments. */

/* _Z19LiveRegisterMsgHwndP9DvrWindow: sets the message window (NULL: none). */
DVR_EXPORT void LiveRegisterMsgHwnd(HWND window);
/* _Z15LiveRegCallbackPv: the same as LiveRegMapCallback. */
DVR_EXPORT void LiveRegCallback(void* callback);
/* Engine callbacks, engine threads only. They must not be called after the
 * engine's disconnect of the session has returned. */
/* _Z16QIV_GetCallErrorllll: engine codes -1, -2, -5 (connection lost), -3, -4
 * (warnings), -6 (event notice text). Always 0. */
DVR_EXPORT int QIV_GetCallError(long session, long code, long text, long ignored);
/* _Z11QIV_GetBitshll: recording data (a DvrLiveBits). Always 0. */
DVR_EXPORT int QIV_GetBits(unsigned char session, long record, long ignored);
/* _Z15QIV_GetRawImagehll: a decoded picture (a DvrLiveImage). Always 0. */
DVR_EXPORT int QIV_GetRawImage(unsigned char session, long record, long ignored);
/* _Z15QIV_GetRawAudiohll: an audio packet (a DvrLiveAudioPacket). 1 when the
 * session is not running; otherwise 1 queued, 0 dropped. */
DVR_EXPORT int QIV_GetRawAudio(unsigned char session, long record, long ignored);
#endif

/* The six exports with C++ linkage as a C host finds them with dlsym:
 * void LiveRegisterMsgHwnd(HWND window) and void LiveRegCallback(void* callback)
 * as above; the four engine callbacks are registered with the engine by
 * LiveDllInitial, and hosts do not call them. */
#define ONWATCH_SYMBOL_REGISTER_MSG_HWND "_Z19LiveRegisterMsgHwndP9DvrWindow"
#define ONWATCH_SYMBOL_REG_CALLBACK "_Z15LiveRegCallbackPv"
#define ONWATCH_SYMBOL_GET_CALL_ERROR "_Z16QIV_GetCallErrorllll"
#define ONWATCH_SYMBOL_GET_BITS "_Z11QIV_GetBitshll"
#define ONWATCH_SYMBOL_GET_RAW_IMAGE "_Z15QIV_GetRawImagehll"
#define ONWATCH_SYMBOL_GET_RAW_AUDIO "_Z15QIV_GetRawAudiohll"

#endif /* DVR_ONWATCH_H */
