// The live connections the device is serving (pictures, sound, events): who
// watches what, for the online-user list and the admin path, and the switch
// that drops them all at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace dvrsim {

enum class StreamKind { kNone, kVideo, kAudio, kEvents };

struct OpenStream {
  StreamKind kind = StreamKind::kNone;
  int channel = 0;
  std::string user;
  std::string address;  // the client's address
};

class StreamRegistry;

// One open stream, registered while it lives. Its writer asks ShouldEnd()
// between writes and ends the connection once it says so.
class StreamTicket {
 public:
  StreamTicket(StreamRegistry& registry, OpenStream stream);
  ~StreamTicket();
  StreamTicket(const StreamTicket&) = delete;
  StreamTicket& operator=(const StreamTicket&) = delete;

  bool ShouldEnd() const;

 private:
  StreamRegistry& registry_;
  std::list<OpenStream>::iterator entry_;
  uint64_t generation_;
};

class StreamRegistry {
 public:
  // Ends every stream open now; the count of them.
  int DropAll();
  // Ends every stream and refuses none later: the server is stopping.
  void Shutdown();
  std::vector<OpenStream> Snapshot() const;

 private:
  friend class StreamTicket;

  mutable std::mutex mutex_;
  std::list<OpenStream> streams_;  // guarded by mutex_
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> shutdown_{false};
};

}  // namespace dvrsim
