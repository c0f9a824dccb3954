// Reading a library's checked-in exports list.
#include "common/testing/shared_library.h"

#include <fstream>

namespace dvr::testing {

std::vector<std::string> ReadExportsList(const std::string& path) {
  std::vector<std::string> names;
  std::ifstream list(path);
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

}  // namespace dvr::testing
