/*
 * Keeps a bounded log and a window of indexes for the page last given. Each read goes through
 * Page, which moves the window, so Backward and Forward continue from whichever read came before.
 */
#include "sim/src/device/event_log.h"

#include <algorithm>

namespace dvrsim {

void EventLog::Add(int kind, int64_t time, int channel, std::string text) {
  entries_.push_back({next_++, kind, time, channel, std::move(text)});
  if (entries_.size() > kMostEntries) {
    entries_.pop_front();
    // Dropping the oldest entry shifts the rest down by one, so the window moves along to stay on
    // the same entries.
    pageStart_ = pageStart_ > 0 ? pageStart_ - 1 : 0;
    pageEnd_ = pageEnd_ > 0 ? pageEnd_ - 1 : 0;
  }
}

void EventLog::Clear() {
  entries_.clear();
  // next_ is left alone, so numbers are not reused after clearing.
  pageStart_ = pageEnd_ = 0;
}

void EventLog::Restore(LogEntry entry) {
  next_ = std::max(next_, entry.number + 1);
  entries_.push_back(std::move(entry));
  if (entries_.size() > kMostEntries) entries_.pop_front();
}

std::vector<LogEntry> EventLog::Page(size_t end, int count) {
  end = std::min(end, entries_.size());
  const size_t take = std::min(end, static_cast<size_t>(std::max(count, 0)));
  pageStart_ = end - take;
  pageEnd_ = end;
  std::vector<LogEntry> page;
  for (size_t i = end; i > pageStart_; --i) page.push_back(entries_[i - 1]);
  return page;
}

std::vector<LogEntry> EventLog::Latest(int count) { return Page(entries_.size(), count); }

std::vector<LogEntry> EventLog::Backward(int count) { return Page(pageStart_, count); }

std::vector<LogEntry> EventLog::Forward(int count) {
  // At the newest page the end cannot advance, so the same page is given again.
  const size_t end = std::min(entries_.size(), pageEnd_ + static_cast<size_t>(std::max(count, 0)));
  return Page(end, count);
}

}  // namespace dvrsim
