// Keys of the tests' database files, derived once per test process.
//
// A key derived from a password takes the engine about 0.1 s by design (far
// more under a sanitizer), and a test program makes and opens files by the
// dozen. So the first file a process makes with a password is made with that
// password; once that file opens with the raw key derived from its salt, the
// process makes its later files with that raw key and salt (the salt of every
// file it makes is then the same), and opens any file whose salt and password
// match with the raw key. Whatever else it opens with the password, as before.
// A file that the raw key opens, the password opens too: the raw key is the
// engine's own derivation for that salt, checked on the first file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "logdb/store/database_key.h"

namespace ledgerly::testing {

// The key to make a new file with.
DatabaseKey KeyForNewFile(std::string_view password);
// After a file was made with the password itself: learns its raw key, for
// the files made and opened after it.
void LearnKeyOf(const std::string& path, std::string_view password);
// The raw key to open the file with, when its salt and password are known;
// otherwise nothing, and the file is opened with the password.
std::optional<DatabaseKey> KnownKeyOf(const std::string& path, std::string_view password);

}  // namespace ledgerly::testing
