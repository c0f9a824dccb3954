// The tests' raw file keys, one per password, learnt from the first file.
#include "logdb/tests/support/file_keys.h"

#include <map>
#include <mutex>

#include "logdb/store/database_file.h"

namespace ledgerly::testing {
namespace {

struct LearntKey {
  DatabaseSalt salt;  // of the files it opens
  DatabaseKey key;
};

std::mutex& KeysLock() {
  static std::mutex lock;
  return lock;
}

// Password -> its learnt key. Test processes only; never wiped.
std::map<std::string, LearntKey, std::less<>>& LearntKeys() {
  static std::map<std::string, LearntKey, std::less<>> keys;
  return keys;
}

DatabaseKey CopyOf(const DatabaseKey& key) { return DatabaseKey::Password(key.text()); }

}  // namespace

DatabaseKey KeyForNewFile(std::string_view password) {
  std::lock_guard<std::mutex> hold(KeysLock());
  const auto learnt = LearntKeys().find(password);
  if (learnt == LearntKeys().end()) return DatabaseKey::Password(password);
  return CopyOf(learnt->second.key);
}

void LearnKeyOf(const std::string& path, std::string_view password) {
  {
    std::lock_guard<std::mutex> hold(KeysLock());
    if (LearntKeys().find(password) != LearntKeys().end()) return;
  }
  std::optional<DatabaseKey> derived = DatabaseKey::Derive(path, password);
  const std::optional<DatabaseSalt> salt = ReadDatabaseSalt(path);
  // Learnt only if the engine opens the file with it: the proof that it is
  // the engine's own derivation from the password.
  if (!derived || !salt || !OpenDatabaseFile(path, *derived, OpenMode::kReadOnly)) return;
  std::lock_guard<std::mutex> hold(KeysLock());
  LearntKeys().try_emplace(std::string(password), LearntKey{*salt, std::move(*derived)});
}

std::optional<DatabaseKey> KnownKeyOf(const std::string& path, std::string_view password) {
  const std::optional<DatabaseSalt> salt = ReadDatabaseSalt(path);
  std::lock_guard<std::mutex> hold(KeysLock());
  const auto learnt = LearntKeys().find(password);
  if (!salt || learnt == LearntKeys().end() || learnt->second.salt != *salt) return std::nullopt;
  return CopyOf(learnt->second.key);
}

}  // namespace ledgerly::testing
