// The exports a host sets the recorder up with, starts and stops manual
// recordings with, and reads a session's status through.
#include "dvr/capturo.h"
#include "recorder/src/exports/boundary.h"

using capturo::AtBoundary;
using capturo::Recorder;

// Forwards a host's setup, start, stop and status calls to the same recorder that the module's
// other exports use, so what is set here acts on that shared object. AtBoundary turns an exception
// into 0 for the exports that return a result.
DVR_EXPORT int CapturoSetRecordFolder(const char* folder) {
  return AtBoundary(0, [&](Recorder& r) { return r.SetRecordFolder(folder); });
}

DVR_EXPORT int CapturoSetLogDatabase(HMODULE database) {
  return AtBoundary(0, [&](Recorder& r) { return r.SetLogDatabase(database); });
}

DVR_EXPORT int CapturoSetSplitRule(int minutes, int mebibytes) {
  return AtBoundary(0, [&](Recorder& r) { return r.SetSplitRule(minutes, mebibytes); });
}

DVR_EXPORT int CapturoStartRecording(int session) {
  return AtBoundary(0, [&](Recorder& r) { return r.Start(session); });
}

DVR_EXPORT int CapturoStopRecording(int session) {
  return AtBoundary(0, [&](Recorder& r) { return r.Stop(session); });
}

DVR_EXPORT int CapturoGetStatus(int session, CapturoStatus* status) {
  return AtBoundary(0, [&](Recorder& r) { return r.Status(session, status); });
}

DVR_EXPORT void CapturoClose(void) {
  // AtBoundary takes its result type from the failure value, so the lambda returns a 0 that is
  // then dropped; an exception from Close ends here unreported.
  AtBoundary(0, [](Recorder& r) {
    r.Close();
    return 0;
  });
}
