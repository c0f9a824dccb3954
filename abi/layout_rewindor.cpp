// Layouts of the playback library's records: the ones the host reads and
// fills (play slot, frame info, display record) and the ones that cross the
// engine boundary (open request, download request, engine frame record).
#include "abi/layout_check.h"
#include "dvr/rewindor.h"

// Compile-time checks fix where the playback library, its host and the engine find the members of
// the records they exchange. Records without addresses are checked on all targets; those that hold
// addresses are checked in full on 32-bit targets, because wider addresses push later members
// back. A change that fails here has to be matched by whoever else reads or fills the record.
DVR_CHECK_SIZE(RewindorOpenRequest, 344);
DVR_CHECK_OFFSET(RewindorOpenRequest, reserved260, 260);
DVR_CHECK_OFFSET(RewindorOpenRequest, startOffset, 264);
DVR_CHECK_OFFSET(RewindorOpenRequest, endOffset, 268);
DVR_CHECK_OFFSET(RewindorOpenRequest, audioMode, 272);
DVR_CHECK_OFFSET(RewindorOpenRequest, recording, 273);
DVR_CHECK_OFFSET(RewindorOpenRequest, reserved274, 274);
DVR_CHECK_OFFSET(RewindorOpenRequest, direction, 275);
DVR_CHECK_OFFSET(RewindorOpenRequest, speedLevel, 276);
DVR_CHECK_OFFSET(RewindorOpenRequest, one, 277);
DVR_CHECK_OFFSET(RewindorOpenRequest, streamSelector, 278);
DVR_CHECK_OFFSET(RewindorOpenRequest, reserved279, 279);

// The engine declares its own type for this request, and layout_engine.cpp compares its size and
// these two offsets with it, so both types have to change together.
DVR_CHECK_SIZE(RewindorDownloadRequest, 432);
DVR_CHECK_OFFSET(RewindorDownloadRequest, targetPath, 164);
DVR_CHECK_OFFSET(RewindorDownloadRequest, show, 428);

DVR_CHECK_SIZE(RewindorFrameInfo, 288);
DVR_CHECK_OFFSET(RewindorFrameInfo, downloadFileNumber, 1);
DVR_CHECK_OFFSET(RewindorFrameInfo, progress, 2);
DVR_CHECK_OFFSET(RewindorFrameInfo, filePath, 4);
DVR_CHECK_OFFSET(RewindorFrameInfo, positionSeconds, 264);
DVR_CHECK_OFFSET(RewindorFrameInfo, width, 268);
DVR_CHECK_OFFSET(RewindorFrameInfo, height, 270);
DVR_CHECK_OFFSET(RewindorFrameInfo, timeStamp, 272);

// Offsets that do not follow an address are the same on every target.
DVR_CHECK_OFFSET(RewindorPlaySlot, playState, 260);
DVR_CHECK_OFFSET(RewindorPlaySlot, previousState, 261);
DVR_CHECK_OFFSET(RewindorPlaySlot, open, 264);
DVR_CHECK_OFFSET(RewindorPlaySlot, shown, 268);
// This member is itself an address: it starts at 272 on both targets, but what follows it starts
// at 276 only when an address takes 4 bytes.
DVR_CHECK_OFFSET(RewindorPlaySlot, openRequest, 272);

#if DVR_ABI32
DVR_CHECK_SIZE(RewindorListEntry, 8);

DVR_CHECK_SIZE(RewindorPlaySlot, 1460);
DVR_CHECK_OFFSET(RewindorPlaySlot, logId, 276);
DVR_CHECK_OFFSET(RewindorPlaySlot, noAudio, 280);
DVR_CHECK_OFFSET(RewindorPlaySlot, timeRange, 284);
// Each end of the range takes 16 bytes, one date-time: 288 to 304 and 304 to 320.
DVR_CHECK_OFFSET(RewindorPlaySlot, rangeStart, 288);
DVR_CHECK_OFFSET(RewindorPlaySlot, rangeEnd, 304);
DVR_CHECK_OFFSET(RewindorPlaySlot, loop, 320);
DVR_CHECK_OFFSET(RewindorPlaySlot, autoAdvance, 324);
DVR_CHECK_OFFSET(RewindorPlaySlot, hasRangeEnd, 328);
DVR_CHECK_OFFSET(RewindorPlaySlot, startOffset, 332);
DVR_CHECK_OFFSET(RewindorPlaySlot, endOffset, 336);
DVR_CHECK_OFFSET(RewindorPlaySlot, entryCount, 340);
DVR_CHECK_OFFSET(RewindorPlaySlot, firstEntry, 344);
DVR_CHECK_OFFSET(RewindorPlaySlot, lastEntry, 348);
// The array runs from 352 to 1376, which is 1024 bytes or 256 addresses of 4 bytes. Changing its
// length moves all members after it.
DVR_CHECK_OFFSET(RewindorPlaySlot, entries, 352);
DVR_CHECK_OFFSET(RewindorPlaySlot, currentEntry, 1376);
DVR_CHECK_OFFSET(RewindorPlaySlot, frameExtra, 1380);
DVR_CHECK_OFFSET(RewindorPlaySlot, audioCapable, 1396);
DVR_CHECK_OFFSET(RewindorPlaySlot, kind, 1400);
DVR_CHECK_OFFSET(RewindorPlaySlot, speedLevel, 1401);
DVR_CHECK_OFFSET(RewindorPlaySlot, streamSelector, 1402);
DVR_CHECK_OFFSET(RewindorPlaySlot, caption, 1404);
DVR_CHECK_OFFSET(RewindorPlaySlot, snapshotRequest, 1456);

DVR_CHECK_OFFSET(RewindorEngineFrame, width, 4);
DVR_CHECK_OFFSET(RewindorEngineFrame, height, 8);
DVR_CHECK_OFFSET(RewindorEngineFrame, downloadFileNumber, 12);
DVR_CHECK_OFFSET(RewindorEngineFrame, progress, 13);
DVR_CHECK_OFFSET(RewindorEngineFrame, timeStampValid, 14);
DVR_CHECK_OFFSET(RewindorEngineFrame, timeStamp, 24);
DVR_CHECK_OFFSET(RewindorEngineFrame, extra, 40);
// The position is split into four values two bytes apart, days to seconds, at 62, 64, 66 and 68.
DVR_CHECK_OFFSET(RewindorEngineFrame, positionDays, 62);
DVR_CHECK_OFFSET(RewindorEngineFrame, positionHours, 64);
DVR_CHECK_OFFSET(RewindorEngineFrame, positionMinutes, 66);
DVR_CHECK_OFFSET(RewindorEngineFrame, positionSeconds, 68);
DVR_CHECK_OFFSET(RewindorEngineFrame, fileName, 72);
// The file name comes last and fills the rest of the record, so the size follows DVR_PATH_SIZE
// with no padding at the end.
DVR_CHECK_SIZE(RewindorEngineFrame, 72 + DVR_PATH_SIZE);


// Two addresses of 4 bytes: the function and the user value handed back to it.
DVR_CHECK_SIZE(RewindorDisplayCallbackPair, 8);
DVR_CHECK_SIZE(RewindorPlayCallbackPair, 8);
#endif
