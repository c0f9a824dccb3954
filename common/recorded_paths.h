// Path arithmetic of the recording files: a data file "dir/base.qiv" has its
// index "dir/base.idx" beside it, and a group "dir/base.grp" has its parts
// "dir/base.qiv", "dir/base_1.qiv", ... Paths use '/'; a name's extension is
// what follows the last '.' of its last component.
#pragma once

#include <string>
#include <string_view>

namespace dvr {

struct PathParts {
  std::string_view directory;  // up to and including the last '/', or empty
  std::string_view base;       // the last component without its extension
};

PathParts SplitPath(std::string_view path);

// directory + base + newExtension (newExtension includes its '.').
std::string WithExtension(std::string_view path, std::string_view newExtension);

// The path of part k of a group: base.ext for part 0, base_k.ext after it.
std::string GroupPartPath(const PathParts& group, int part, std::string_view extension);

}  // namespace dvr
