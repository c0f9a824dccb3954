// Reading and storing the play position of a device.
#include "logdb/library/play_positions.h"

#include "common/date_time.h"
#include "logdb/sql/sql_literals.h"

namespace ledgerly {

std::string PlayPositionQuery(std::string_view name) {
  // Every name begins with the empty one: as a prefix it would take another
  // device's row.
  if (name.empty()) return "SELECT * FROM playback WHERE devname = ''";
  // For "cam1" a row "cam1" comes before "cam10"; without the former, "cam10" is the row used.
  return "SELECT * FROM playback WHERE devname LIKE " + QuoteText(LikePrefixPattern(name)) +
         " ORDER BY length(devname)";
}

void SetPlayPos(LibraryState& state, std::string_view name, const SYSTEMTIME& position) {
  // Checked before the cursor is opened, so an invalid position can neither add a row nor change
  // one.
  if (state.version() < kPlaybackTableVersion || !FromSystemTime(position)) return;
  WithCursor(state, 0, [&](TableCursor& cursor) {
    if (!cursor.Open(PlayPositionQuery(name))) return 0;
    if (cursor.IsAtEnd()) {
      cursor.AddNew();
      // Only a new row is given the name; a row that was found keeps its devname, even when that
      // is longer than name.
      cursor.SetText("devname", name);
    } else {
      cursor.MoveFirst();
      cursor.Edit();
    }
    cursor.SetDateTime("playpos", position);
    cursor.Update();
    cursor.Close();
    return 0;
  });
}

int GetPlayPos(LibraryState& state, std::string_view name, SYSTEMTIME& target) {
  if (state.version() < kPlaybackTableVersion) return 0;
  return WithCursor(state, 0, [&](TableCursor& cursor) {
    if (!cursor.Open(PlayPositionQuery(name))) return 0;
    // Stays 0 when there is no row, when playpos holds something other than a date-time, or when
    // the time is invalid. The target is written only after the last of these checks, so a
    // caller's value survives every 0.
    int found = 0;
    if (cursor.MoveFirst()) {
      if (const std::optional<DbValue> value = cursor.GetValue("playpos")) {
        if (const DateTime* time = std::get_if<DateTime>(&*value)) {
          const SYSTEMTIME position = ToSystemTime(*time);
          if (dvr::IsValidSystemTime(position)) {
            target = position;
            found = 1;
          }
        }
      }
    }
    cursor.Close();
    return found;
  });
}

}  // namespace ledgerly
