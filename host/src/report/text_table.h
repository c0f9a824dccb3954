// Rows of values in aligned columns, for people.
#pragma once

#include <string>
#include <vector>

namespace dvrview {

// The header line, then one line per row; each column as wide as its widest
// cell, two spaces between columns. Control characters in cells are escaped.
std::vector<std::string> TextTable(const std::vector<std::string>& header,
                                   const std::vector<std::vector<std::string>>& rows);

}  // namespace dvrview
