/*
 * Keeps the accounts in a vector and checks passwords against their stored hashes. The free
 * functions translate between the texts for groups and lifetimes and the values kept in a User.
 * Add, Update, Delete, Ensure and Restore change the list, each with its own checks, and find
 * names without regard to case. Authenticate remembers successful checks in checked_, keyed by the
 * stored spelling of the name.
 */
#include "sim/src/device/users.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

#include "sim/src/device/password_hash.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// The position of each text is the numeric value of its AccessLevel, here and in kLevelTexts; a
// new level must go into the enum and both arrays at the same place.
constexpr std::string_view kGroups[] = {"nobody", "guest", "user", "supervisor"};
constexpr std::string_view kLevelTexts[] = {"NOBODY", "GUEST", "USER", "SUPERVISOR"};
constexpr std::string_view kLifetimes[] = {"1 MIN", "5 MIN", "10 MIN", "1 HOUR", "1 DAY", "INFINITE"};

// A digest of the password bound to the stored hash (whose salt differs per user).
std::string QuickDigest(std::string_view storedHash, std::string_view password) {
  // With the stored hash as part of the input, a remembered digest stops matching as soon as the
  // user's hash changes.
  std::string input = std::string(storedHash) + '\n' + std::string(password);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), out, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

std::optional<AccessLevel> LevelOfGroup(std::string_view group) {
  for (size_t i = 0; i < std::size(kGroups); ++i) {
    if (EqualsNoCase(group, kGroups[i])) return static_cast<AccessLevel>(i);
  }
  return std::nullopt;
}

std::string_view GroupName(AccessLevel level) { return kGroups[static_cast<int>(level)]; }
std::string_view LevelText(AccessLevel level) { return kLevelTexts[static_cast<int>(level)]; }

std::optional<std::string_view> CanonicalLifetime(std::string_view text) {
  for (std::string_view lifetime : kLifetimes) {
    if (EqualsNoCase(text, lifetime)) return lifetime;
  }
  return std::nullopt;
}

bool Users::IsValidName(std::string_view name) {
  // A name is the first word of the device's list lines ("name.Level=..."),
  // so it holds no dot, equals sign, colon, space, ampersand or semicolon.
  if (name.empty() || name.size() > 31 || !IsLineSafe(name)) return false;
  return name.find_first_of(".=: &;") == std::string_view::npos;
}

User* Users::FindMutable(std::string_view name) {
  for (User& user : users_) {
    if (EqualsNoCase(user.name, name)) return &user;
  }
  return nullptr;
}

const User* Users::Find(std::string_view name) const { return const_cast<Users*>(this)->FindMutable(name); }

AccountOutcome Users::Add(std::string_view name, std::string_view password, std::string_view group,
                          std::string_view lifetime) {
  std::optional<AccessLevel> level = LevelOfGroup(group);
  std::optional<std::string_view> life = CanonicalLifetime(lifetime);
  if (!IsValidName(name) || !level || !life || password.size() > 31 || !IsLineSafe(password)) {
    return AccountOutcome::kInvalid;
  }
  // Because the lookup ignores case, "Admin" counts as existing when "admin" does.
  if (Find(name)) return AccountOutcome::kExists;
  if (static_cast<int>(users_.size()) >= maxUsers_) return AccountOutcome::kFull;
  users_.push_back({std::string(name), HashPassword(password), *level, std::string(*life)});
  return AccountOutcome::kDone;
}

AccountOutcome Users::Update(std::string_view name, std::string_view password, std::string_view group,
                             std::string_view lifetime) {
  std::optional<AccessLevel> level = LevelOfGroup(group);
  std::optional<std::string_view> life = CanonicalLifetime(lifetime);
  // Arguments are judged before the name is looked up, so a bad group gives kInvalid even for a
  // user who does not exist.
  if (!level || !life || password.size() > 31 || !IsLineSafe(password)) return AccountOutcome::kInvalid;
  User* user = FindMutable(name);
  if (!user) return AccountOutcome::kMissing;
  if (!password.empty()) {
    user->passwordHash = HashPassword(password);
    // Uses user->name and not the argument, which may differ in case from the key in checked_.
    checked_.erase(user->name);
  }
  user->level = *level;
  user->lifetime = *life;
  return AccountOutcome::kDone;
}

AccountOutcome Users::Delete(std::string_view name) {
  auto found = std::find_if(users_.begin(), users_.end(), [&](const User& u) { return EqualsNoCase(u.name, name); });
  if (found == users_.end()) return AccountOutcome::kMissing;
  // Must come before the erase from users_, after which `found` is no longer valid.
  checked_.erase(found->name);
  users_.erase(found);
  return AccountOutcome::kDone;
}

void Users::Ensure(std::string_view name, std::string_view password) {
  if (User* user = FindMutable(name)) {
    // Hashes again only when the password differs, so an unchanged account keeps its stored hash.
    if (!PasswordMatches(user->passwordHash, password)) user->passwordHash = HashPassword(password);
    user->level = AccessLevel::kSupervisor;
    checked_.erase(user->name);
    return;
  }
  users_.push_back({std::string(name), HashPassword(password), AccessLevel::kSupervisor, "INFINITE"});
  // A full list does not stop this account from being added; the maximum grows instead, for
  // example from 8 to 9, so that it is never below the number of users.
  if (static_cast<int>(users_.size()) > maxUsers_) maxUsers_ = static_cast<int>(users_.size());
}

// Takes the hash as it is, so its form is checked here. The limit is kMostUsers and not maxUsers_,
// and a name already present is refused, leaving the existing account unchanged.
bool Users::Restore(User user) {
  if (!IsValidName(user.name) || !IsPasswordHash(user.passwordHash) || Find(user.name) ||
      static_cast<int>(users_.size()) >= kMostUsers) {
    return false;
  }
  users_.push_back(std::move(user));
  return true;
}

bool Users::SetMaxUsers(int count) {
  if (count < 1 || count > kMostUsers || count < static_cast<int>(users_.size())) return false;
  maxUsers_ = count;
  return true;
}

// Tries the remembered digest first and falls back to the slow hash. Although const, it writes
// checked_ without a lock, so callers must not run it at the same time as another call on the same
// Users.
std::optional<AccessLevel> Users::Authenticate(std::string_view name, std::string_view password) const {
  const User* user = Find(name);
  if (!user) return std::nullopt;
  const std::string quick = QuickDigest(user->passwordHash, password);
  auto known = checked_.find(user->name);
  // CRYPTO_memcmp takes one length for both sides, so the sizes are compared first; its running
  // time does not depend on where the bytes differ.
  if (known != checked_.end() && known->second.size() == quick.size() &&
      CRYPTO_memcmp(known->second.data(), quick.data(), quick.size()) == 0) {
    return user->level;
  }
  if (!PasswordMatches(user->passwordHash, password)) return std::nullopt;
  // Only a password that passed the slow check is remembered; a wrong one pays for the slow hash
  // on each attempt.
  checked_[user->name] = quick;
  return user->level;
}

}  // namespace dvrsim
