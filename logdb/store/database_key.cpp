// Deriving a database file's key once, the way the engine does.
#include "logdb/store/database_key.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace ledgerly {
namespace {

// The engine's defaults for files it encrypts with a password.
constexpr int kKeyBytes = 32;
constexpr int kDerivationRounds = 64000;

void AppendHex(std::string& text, const unsigned char* bytes, size_t count) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
}

}  // namespace

std::optional<DatabaseSalt> ReadDatabaseSalt(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  DatabaseSalt salt{};
  const bool read = ::pread(fd, salt.data(), salt.size(), 0) == static_cast<ssize_t>(salt.size());
  ::close(fd);
  if (!read) return std::nullopt;
  return salt;
}

std::optional<DatabaseKey> DatabaseKey::Derive(const std::string& path, std::string_view password) {
  if (password.empty()) return std::nullopt;
  const std::optional<DatabaseSalt> salt = ReadDatabaseSalt(path);
  if (!salt) return std::nullopt;
  std::array<unsigned char, kKeyBytes> key{};
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt->data(), kDatabaseSaltBytes,
                             kDerivationRounds, kKeyBytes, key.data()) != 1) {
    return std::nullopt;
  }
  // x'<key><salt>': the raw key, and the salt that a new file keyed with it
  // (the compaction copy) takes, so that the password opens that file too.
  std::string text;
  text.reserve(3 + 2 * (kKeyBytes + kDatabaseSaltBytes));
  text += "x'";
  AppendHex(text, key.data(), key.size());
  AppendHex(text, salt->data(), salt->size());
  text += '\'';
  OPENSSL_cleanse(key.data(), key.size());
  DatabaseKey derived(text);
  OPENSSL_cleanse(text.data(), text.size());
  return derived;
}

DatabaseKey DatabaseKey::Password(std::string_view password) { return DatabaseKey(password); }

DatabaseKey::DatabaseKey(std::string_view text) {
  constexpr size_t kBeyondSmallBuffer = 128;
  text_.reserve(std::max(text.size(), kBeyondSmallBuffer));
  text_.assign(text);
}

DatabaseKey& DatabaseKey::operator=(DatabaseKey&& other) noexcept {
  if (this != &other) {
    OPENSSL_cleanse(text_.data(), text_.size());
    text_ = std::move(other.text_);
  }
  return *this;
}

DatabaseKey::~DatabaseKey() { OPENSSL_cleanse(text_.data(), text_.size()); }

}  // namespace ledgerly
