// The five exports the live and playback libraries resolve by name.
#include "dvr/capturo.h"
#include "recorder/src/exports/boundary.h"

using capturo::AtBoundary;
using capturo::Recorder;

// Passes each exported call on to the recorder that ProcessRecorder() returns, through AtBoundary,
// which turns an exception into the result 0. Arguments go on as they came, null pointers
// included, with no check in this layer. The lambdas may capture them by reference because
// AtBoundary runs the lambda before it returns.
DVR_EXPORT int RecInitial(int session, const char* deviceAddress, const char* recordingName, int mode) {
  return AtBoundary(0, [&](Recorder& r) { return r.Initial(session, deviceAddress, recordingName, mode); });
}

DVR_EXPORT int Get_BitsImage_Handle(int session, void* recordingData, void* bitsRecord,
                                    unsigned char* recordingState) {
  return AtBoundary(0, [&](Recorder& r) { return r.HandOver(session, recordingData, bitsRecord, recordingState); });
}

DVR_EXPORT int IsRecording(int session) {
  return AtBoundary(0, [&](Recorder& r) { return r.IsRecording(session); });
}

DVR_EXPORT int UpdateTitle(int session, const char* title) {
  return AtBoundary(0, [&](Recorder& r) { return r.UpdateTitle(session, title); });
}

// No length travels with buffer, so the room it needs is settled by convention, outside this
// signature.
DVR_EXPORT int GetFileName(int slotIndex, char* buffer) {
  return AtBoundary(0, [&](Recorder& r) { return r.FileName(slotIndex, buffer); });
}
