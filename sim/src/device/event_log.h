// The device's event log: what happened (events, clock changes, logins),
// newest last, read in pages of a few lines as the device's log pages are.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace dvrsim {

struct LogEntry {
  int number = 0;     // counts up from 1
  int kind = 0;       // see LogKind
  int64_t time = 0;   // device milliseconds
  int channel = 0;    // 0 when the entry concerns no channel
  std::string text;
};

enum LogKind { kLogSystem = 1, kLogMotion = 2, kLogAlarm = 3, kLogVideoLoss = 4, kLogClock = 5 };

class EventLog {
 public:
  static constexpr size_t kMostEntries = 1000;

  void Add(int kind, int64_t time, int channel, std::string text);
  void Clear();

  // A page of at most count entries, newest first: the newest ones; the page
  // before (older than) the last one given; the page after (newer than) it.
  std::vector<LogEntry> Latest(int count);
  std::vector<LogEntry> Backward(int count);
  std::vector<LogEntry> Forward(int count);

  const std::deque<LogEntry>& entries() const { return entries_; }
  void Restore(LogEntry entry);

 private:
  std::vector<LogEntry> Page(size_t end, int count);

  std::deque<LogEntry> entries_;
  int next_ = 1;
  size_t pageStart_ = 0;  // index of the oldest entry of the last page
  size_t pageEnd_ = 0;    // one past the newest entry of the last page
};

}  // namespace dvrsim
