// How far a download has come, shared by its fetch thread (which writes) and
// its player (which plays the parts as they arrive).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/src/playback/track_growth.h"

namespace dvrengine {

class DownloadProgress final : public TrackGrowth {
 public:
  // A part's file exists from now on and is being written.
  void AddPart(std::string path);
  void SetEndMs(int64_t endMs);
  // Nothing more will be written: the download is over, well or not.
  void Finish();

  std::vector<std::string> PartsAfter(size_t known) override;
  bool Finished() override;
  std::optional<int64_t> EndMs() override;

 private:
  std::mutex mutex_;
  std::vector<std::string> parts_;  // guarded by mutex_
  bool finished_ = false;           // guarded by mutex_
  std::optional<int64_t> endMs_;    // guarded by mutex_
};

}  // namespace dvrengine
