// Pumping messages and redrawing the status.
#include "host/src/jobs/watcher.h"

#include "host/src/core/interrupt.h"

namespace dvrview {

namespace {

// Rates are measured over at least this long, so that a burst of pictures
// does not make the figure jump.
constexpr std::chrono::milliseconds kSamplePeriod{1000};
// The longest wait asked of one Pump call, so that a quiet Watch still comes round to check for an
// interrupt and refresh the status.
constexpr std::chrono::milliseconds kPumpWait{100};

}  // namespace

Watcher::Watcher(Host& host, Reporter& reporter) : host_(host), reporter_(reporter) {}

double Watcher::Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

std::vector<HostEvent> Watcher::Watch(std::chrono::milliseconds limit,
                                      const std::function<bool(const HostEvent&)>& stop) {
  std::vector<HostEvent> seen;
  const auto until = Clock::now() + limit;
  while (!Interrupted()) {
    // The cast drops fractions, so less than a millisecond left counts as zero and ends the loop.
    // A zero or negative limit returns without pumping.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    bool stopped = false;
    for (HostEvent& event : host_.Pump(std::min(left, kPumpWait))) {
      reporter_.Event(event);
      // Once stop has returned true it is not asked again, but the rest of the batch is still
      // shown and kept. The event is moved into seen only after stop has looked at it.
      stopped = stopped || (stop && stop(event));
      seen.push_back(std::move(event));
    }
    UpdateStatus(false);
    if (stopped) break;
  }
  UpdateStatus(true);
  return seen;
}

// Takes a new rate sample once a full period has passed; before that, an unforced call returns
// without drawing, and a forced one draws with the previous rates.
void Watcher::UpdateStatus(bool force) {
  const auto now = Clock::now();
  const auto period = now - lastSample_;
  if (period >= kSamplePeriod) {
    const double seconds = std::chrono::duration<double>(period).count();
    for (const SessionInfo& session : host_.sessions().sessions()) {
      const uint64_t count = host_.pictures().Count(session.number);
      // A session seen for the first time starts from 0. With 50 pictures before, 100 now and 2
      // seconds between, the rate is 25.0. A count that went down gives 0.0, since the unsigned
      // subtraction would wrap to a huge number.
      const uint64_t before = lastCounts_.contains(session.number) ? lastCounts_[session.number] : 0;
      rates_[session.number] = count >= before ? double(count - before) / seconds : 0.0;
      lastCounts_[session.number] = count;
    }
    lastSample_ = now;
  } else if (!force) {
    return;
  }
  StatusLine status;
  status.elapsedSeconds = Elapsed();
  for (const SessionInfo& session : host_.sessions().sessions()) {
    if (session.statusOnly) continue;
    status.sessions.push_back({session.number, rates_[session.number], host_.pictures().Count(session.number)});
  }
  if (recordingSize_) status.recordingBytes = recordingSize_();
  // Plain and JSON output get one status line a period, not one per message.
  if (force && reporter_.style() != Reporter::Style::kTerminal && period < kSamplePeriod) return;
  reporter_.Status(status);
}

}  // namespace dvrview
