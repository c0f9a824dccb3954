// Writing the snapshot files.
#include "host/src/jobs/snapshots.h"

#include <system_error>

#include "host/src/core/host_error.h"
#include "host/src/core/time_text.h"
#include "host/src/image/contact_sheet.h"
#include "host/src/image/png_file.h"

namespace dvrview {

namespace {

void Announce(Reporter& reporter, const std::filesystem::path& path, const Picture& picture, JsonObject fields) {
  fields.Add("path", path.string()).Add("width", picture.width).Add("height", picture.height);
  reporter.Say("snapshot", "snapshot: " + path.string(), fields);
}

void MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw HostError("cannot make the snapshot folder " + folder.string() + ": " + error.message());
}

}  // namespace

std::vector<std::filesystem::path> WriteSnapshots(Host& host, Reporter& reporter, const std::filesystem::path& folder) {
  MakeFolder(folder);
  std::vector<std::filesystem::path> written;
  std::vector<Picture> tiles;
  for (const SessionInfo& session : host.sessions().sessions()) {
    if (session.statusOnly) continue;
    std::optional<Picture> picture = host.pictures().Latest(session.number);
    if (!picture) continue;
    const std::filesystem::path path = folder / ("session-" + std::to_string(session.number) + ".png");
    WritePng(*picture, path);
    Announce(reporter, path, *picture, JsonObject().Add("session", session.number));
    written.push_back(path);
    tiles.push_back(std::move(*picture));
  }
  if (tiles.empty()) throw HostError("no session has shown a picture to snapshot");
  const Picture sheet = ContactSheet(tiles);
  const std::filesystem::path path = folder / "contact-sheet.png";
  WritePng(sheet, path);
  Announce(reporter, path, sheet, {});
  written.push_back(path);
  return written;
}

std::filesystem::path WritePlaybackSnapshot(Host& host, Reporter& reporter, int index,
                                            const std::filesystem::path& folder, const std::string& name) {
  std::optional<Picture> picture = host.playback().pictures().Latest(index);
  if (!picture) throw HostError("play slot " + std::to_string(index) + " has shown no picture to snapshot");
  MakeFolder(folder);
  const std::filesystem::path path = folder / name;
  WritePng(*picture, path);
  JsonObject fields;
  fields.Add("slot", index);
  if (const std::optional<PlayFrame> frame = host.playback().LastFrame(index)) {
    fields.Add("file", frame->file).Add("stamp", TimeText(frame->stamp));
  }
  Announce(reporter, path, *picture, fields);
  return path;
}

}  // namespace dvrview
