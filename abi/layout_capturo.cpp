// Layout of the recorder module's status record, the same on 32-bit and
// 64-bit hosts.
#include "abi/layout_check.h"
#include "dvr/capturo.h"

DVR_CHECK_SIZE(CapturoStatus, 560);
DVR_CHECK_OFFSET(CapturoStatus, reason, 4);
DVR_CHECK_OFFSET(CapturoStatus, framesWritten, 8);
DVR_CHECK_OFFSET(CapturoStatus, bytesWritten, 32);
DVR_CHECK_OFFSET(CapturoStatus, partsWritten, 40);
DVR_CHECK_OFFSET(CapturoStatus, filePath, 48);
DVR_CHECK_OFFSET(CapturoStatus, message, 308);
