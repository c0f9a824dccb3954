// Safe file names from text a device or host sends (addresses, recording
// names, titles): nothing they contain can reach outside the folder the name
// is put in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace capturo {

// raw made into one path component of at most maxBytes bytes: ASCII letters,
// digits, ' ', '.', '-', '_' and whole valid UTF-8 sequences beyond ASCII stay;
// every other byte (separators, controls, invalid UTF-8) becomes '_'; leading
// dots and spaces and trailing spaces and dots are dropped, and the cut never
// splits a UTF-8 sequence. When nothing is left, fallback (itself safe) is used.
std::string SafeFileName(std::string_view raw, size_t maxBytes, std::string_view fallback);

}  // namespace capturo
