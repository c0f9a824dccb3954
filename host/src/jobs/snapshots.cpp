// Writing the snapshot files.
#include "host/src/jobs/snapshots.h"

#include <system_error>

#include "host/src/core/host_error.h"
#include "host/src/image/contact_sheet.h"
#include "host/src/image/png_file.h"

namespace dvrview {

namespace {

// Saves the latest picture of each session as a PNG, then joins those pictures into one contact
// sheet. Each file is written before it is announced to the Reporter, so an announced path exists.
// The session field is added only for numbers above 0, which lets the contact sheet pass 0 to go
// without one.
void Announce(Reporter& reporter, const std::filesystem::path& path, const Picture& picture, int session) {
  JsonObject fields;
  fields.Add("path", path.string()).Add("width", picture.width).Add("height", picture.height);
  if (session > 0) fields.Add("session", session);
  reporter.Say("snapshot", "snapshot: " + path.string(), fields);
}

}  // namespace

std::vector<std::filesystem::path> WriteSnapshots(Host& host, Reporter& reporter, const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(folder, error);
  if (error) throw HostError("cannot make the snapshot folder " + folder.string() + ": " + error.message());
  std::vector<std::filesystem::path> written;
  std::vector<Picture> tiles;
  for (const SessionInfo& session : host.sessions().sessions()) {
    if (session.statusOnly) continue;
    std::optional<Picture> picture = host.pictures().Latest(session.number);
    // A session that has shown nothing yet is skipped, not treated as a failure.
    if (!picture) continue;
    const std::filesystem::path path = folder / ("session-" + std::to_string(session.number) + ".png");
    WritePng(*picture, path);
    Announce(reporter, path, *picture, session.number);
    written.push_back(path);
    // The picture is moved, so this has to stay after the write and the announcement that use it.
    tiles.push_back(std::move(*picture));
  }
  // Checked before the sheet is made, so ContactSheet gets at least one tile.
  if (tiles.empty()) throw HostError("no session has shown a picture to snapshot");
  const Picture sheet = ContactSheet(tiles);
  const std::filesystem::path path = folder / "contact-sheet.png";
  WritePng(sheet, path);
  Announce(reporter, path, sheet, 0);
  written.push_back(path);
  return written;
}

}  // namespace dvrview
