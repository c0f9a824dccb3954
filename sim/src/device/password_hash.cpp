/*
 * Makes and checks salted password hashes, and makes random passwords. A stored text carries its
 * own round count and salt, so PasswordMatches splits it, derives a hash again with those values
 * and compares the results. Failures of the crypto library throw, while a malformed stored text is
 * simply no match.
 */
#include "sim/src/device/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <stdexcept>

#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kIterations = 10000;
// Atomic because it can be changed while other threads hash; it affects new hashes only.
std::atomic<int> iterations{kIterations};
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string Derive(std::string_view password, std::string_view salt, int iterations) {
  std::array<unsigned char, kHashBytes> out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("password hashing failed");
  }
  return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

std::string RandomBytes(size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return bytes;
}

std::optional<std::string> Unhex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (char c : hex.substr(i, 2)) {
      // Only lower-case digits are taken; "3f" gives 3 * 16 + 15 = 63.
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    out.push_back(static_cast<char>(value));
  }
  return out;
}

struct Parts {
  int iterations;
  std::string salt;
  std::string hash;
};

std::optional<Parts> Split(std::string_view stored) {
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    size_t end = stored.find('$');
    // The first three fields must end in a '$' and the fourth must not, so a text with three or
    // five fields is refused.
    if ((end == std::string_view::npos) != (i == 3)) return std::nullopt;
    fields[i] = stored.substr(0, end);
    if (end != std::string_view::npos) stored.remove_prefix(end + 1);
  }
  // The upper bound also limits how much work one stored text can demand of a check.
  std::optional<int> iterations = ParseIntIn(fields[1], 1, 10000000);
  std::optional<std::string> salt = Unhex(fields[2]);
  std::optional<std::string> hash = Unhex(fields[3]);
  // The hash length is fixed here because PasswordMatches compares kHashBytes bytes without
  // looking at the size again.
  if (fields[0] != kScheme || !iterations || !salt || !hash || hash->size() != kHashBytes) return std::nullopt;
  return Parts{*iterations, *salt, *hash};
}

}  // namespace

std::string HashPassword(std::string_view password) {
  const std::string salt = RandomBytes(kSaltBytes);
  // Read once, so that the count written into the text is the one the hash was derived with.
  const int rounds = iterations.load();
  return std::string(kScheme) + "$" + std::to_string(rounds) + "$" + HexOf(salt) + "$" +
         HexOf(Derive(password, salt, rounds));
}

bool PasswordMatches(std::string_view stored, std::string_view password) {
  std::optional<Parts> parts = Split(stored);
  if (!parts) return false;
  const std::string derived = Derive(password, parts->salt, parts->iterations);
  // Takes the same time wherever the first difference is, unlike memcmp.
  return CRYPTO_memcmp(derived.data(), parts->hash.data(), kHashBytes) == 0;
}

bool IsPasswordHash(std::string_view text) { return Split(text).has_value(); }

std::string RandomPassword(size_t length) {
  static constexpr std::string_view kLetters = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string bytes = RandomBytes(length);
  std::string out;
  // Without the cast a byte above 127 could be a negative char and index outside the letters.
  for (char c : bytes) out.push_back(kLetters[static_cast<unsigned char>(c) % kLetters.size()]);
  return out;
}

namespace testing {
void UseFastPasswordHashes() { iterations = 1; }
}  // namespace testing

}  // namespace dvrsim
