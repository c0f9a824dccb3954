// Aligning table columns.
#include "host/src/report/text_table.h"

#include <algorithm>

#include "host/src/report/printable.h"

namespace dvrview {

namespace {

// Display width: UTF-8 continuation bytes take no column.
size_t Width(const std::string& text) {
  // Continuation bytes have the top bits 10, so the two bytes C3 A9 count as one column.
  return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<std::string> TextTable(const std::vector<std::string>& header,
                                   const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<std::string>> cells;
  cells.push_back(header);
  for (const auto& row : rows) {
    std::vector<std::string> escaped;
    // Escaped before measuring, because an escape is wider than the byte it replaces: a tab
    // becomes the four characters \x09. The header is taken as given.
    for (const std::string& value : row) escaped.push_back(Printable(value));
    cells.push_back(std::move(escaped));
  }
  std::vector<size_t> widths(header.size(), 0);
  for (const auto& row : cells) {
    // The header sets the number of columns. Cells beyond it are neither measured nor printed, and
    // a shorter row simply ends early.
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
  }
  std::vector<std::string> lines;
  for (const auto& row : cells) {
    std::string line;
    for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
      line += row[c];
      // Pads to the column width plus two, so a 4-wide cell in a 7-wide column gets 5 spaces. A
      // row's last cell gets none, which avoids trailing blanks.
      if (c + 1 < row.size()) line += std::string(widths[c] - Width(row[c]) + 2, ' ');
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace dvrview
