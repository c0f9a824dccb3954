// The key a database file is opened with. Given the password, the engine
// derives the key from it and the file's salt (PBKDF2-HMAC-SHA1 with 64,000
// rounds, its default, which the library never changes): slow by design,
// about 0.1 s. Given the derived key itself with the salt, as the engine's raw
// key, it opens the file at once. The library derives the key once per start
// and opens its connections and the compaction copy with it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ledgerly {

// The salt a database file keyed from a password begins with.
inline constexpr size_t kDatabaseSaltBytes = 16;
using DatabaseSalt = std::array<unsigned char, kDatabaseSaltBytes>;
// The salt of the file at path; empty when the file is missing or too short.
std::optional<DatabaseSalt> ReadDatabaseSalt(const std::string& path);

class DatabaseKey {
 public:
  static DatabaseKey Password(std::string_view password);
  // The derived key of the file at path; empty when the file has no salt to
  // read (missing or too short) or the password is empty.
  static std::optional<DatabaseKey> Derive(const std::string& path, std::string_view password);

  DatabaseKey(DatabaseKey&& other) noexcept : text_(std::move(other.text_)) {}
  DatabaseKey& operator=(DatabaseKey&& other) noexcept;
  DatabaseKey(const DatabaseKey&) = delete;
  DatabaseKey& operator=(const DatabaseKey&) = delete;
  // Key material is wiped, not just freed.
  ~DatabaseKey();

  // What the engine is given: the password, or the raw key in its x'...' form.
  std::string_view text() const { return text_; }

 private:
  explicit DatabaseKey(std::string_view text);
  // Always on the heap (never in the string's own small buffer), so that a
  // move hands the one copy over and leaves none behind to wipe.
  std::string text_;
};

}  // namespace ledgerly
