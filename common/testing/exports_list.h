// A library's checked-in list of exports (its exports.txt), as the tests that
// load the shared library read it: one symbol a line, '#' lines are comments.
#pragma once

#include <string>
#include <vector>

namespace dvr::testing {

std::vector<std::string> ReadExportsList(const std::string& path);

}  // namespace dvr::testing
