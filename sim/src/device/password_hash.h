// Passwords as the device keeps them: a salted, slow hash (PBKDF2 with
// SHA-256), never the password itself.
#pragma once

#include <string>
#include <string_view>

namespace dvrsim {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" of password, with a new
// random salt.
std::string HashPassword(std::string_view password);

// Whether password is the one hashed; false for a text that is not a hash.
bool PasswordMatches(std::string_view stored, std::string_view password);

// Whether text has the form HashPassword gives.
bool IsPasswordHash(std::string_view text);

// A new random password of letters and digits, for a device started without one.
std::string RandomPassword(size_t length);

namespace testing {
// Hashes made from now on take one round instead of many: for tests, which
// make hundreds of accounts. The hashes stay in the same form.
void UseFastPasswordHashes();
}  // namespace testing

}  // namespace dvrsim
