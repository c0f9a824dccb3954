// QIV_GetBits: a piece of recording data of a session, handed to the
// recorder module together with the session's recording state. Takes no lock:
// the engine delivers one session's data on one thread at a time.
#include "live/src/frames/frame_handlers.h"
#include "live/src/frames/info_throttle.h"
#include "live/src/state/library_state.h"
#include "live/src/state/notifier.h"

namespace onwatch {

namespace {

// Data of these kinds carries no recording state of its own.
constexpr bool CarriesNoRecordingState(uint8_t kind) { return kind == 3 || kind == 6 || kind == 7; }

void KeepBitsInfo(DvrLiveSession& record, const DvrLiveBits& bits) {
  DvrBitsInfo& info = record.bitsInfo;
  CopyTextField(info.sessionName, FieldText(record.name));
  CopyTextField(info.infoText, FieldText(bits.infoText));
  info.infoByte1 = bits.infoByte1;
  info.infoByte2 = bits.infoByte2;
  info.infoByte3 = bits.infoByte3;
  info.infoByte4 = bits.infoByte4;
}

}  // namespace

int HandleBits(LibraryState& state, int n, const DvrLiveBits* bits) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || bits == nullptr || !session->running() || state.testMode.load() != 0) return 0;
  if (bits->recordingData == nullptr || session->lost()) return 0;
  DvrLiveSession& record = session->record();

  KeepBitsInfo(record, *bits);
  if (state.window.load() != nullptr && TakeInfoPeriod(state.bitsInfoTimer)) {
    Notify(state, ONWATCH_MSG_FRAME_INFO, 2, reinterpret_cast<LPARAM>(&record.bitsInfo));
  }

  // Until the first data that carries a recording state, data without one has
  // no state to be recorded with.
  if (CarriesNoRecordingState(bits->dataKind)) {
    if (AtomicField(record.firstFrame).load() != 0) return 0;
  } else {
    record.recordingState[0] = bits->recordingStateA;
    record.recordingState[1] = bits->recordingStateB;
  }

  if (bits->signalPresent == 0 && AtomicField(record.noSignalNotice).exchange(1) == 0) {
    Notify(state, ONWATCH_MSG_NO_SIGNAL, static_cast<WPARAM>(n), 0);
  }
  if (DvrGetBitsImageHandleFn handOver = state.getBitsImageHandle.load()) {
    handOver(n, const_cast<void*>(bits->recordingData), const_cast<DvrLiveBits*>(bits), record.recordingState);
  }
  AtomicField(record.firstFrame).store(0);
  return 0;
}

}  // namespace onwatch
