// The device's user accounts: names, groups (which decide what each may read
// and write), lifetimes, the maximum number of users and anonymous login.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvrsim {

// The groups of the device, lowest first. A page demands one of them; a user
// may use it when the user's group is that one or a higher one.
enum class AccessLevel { kNobody = 0, kGuest = 1, kUser = 2, kSupervisor = 3 };

std::optional<AccessLevel> LevelOfGroup(std::string_view group);  // "nobody" ... "supervisor", any case
std::string_view GroupName(AccessLevel level);                    // "supervisor"
std::string_view LevelText(AccessLevel level);                    // "SUPERVISOR", as lists show it

// The lifetimes a user may have, as the device spells them; nothing for another.
std::optional<std::string_view> CanonicalLifetime(std::string_view text);

struct User {
  std::string name;
  std::string passwordHash;  // see password_hash.h
  AccessLevel level = AccessLevel::kGuest;
  std::string lifetime = "INFINITE";
};

enum class AccountOutcome { kDone, kExists, kMissing, kFull, kInvalid };

class Users {
 public:
  static constexpr int kMostUsers = 30;

  // Names are compared without regard to case, as the device does.
  AccountOutcome Add(std::string_view name, std::string_view password, std::string_view group,
                     std::string_view lifetime);
  // An empty password keeps the one the user has.
  AccountOutcome Update(std::string_view name, std::string_view password, std::string_view group,
                        std::string_view lifetime);
  AccountOutcome Delete(std::string_view name);
  // Makes sure the account exists as a supervisor with this password.
  void Ensure(std::string_view name, std::string_view password);
  // A user read back from the state file, hash and all.
  bool Restore(User user);

  bool SetMaxUsers(int count);  // 1..30 and not below the users there are
  void SetAnonymousLogin(bool enabled) { anonymousLogin_ = enabled; }

  // The level of the user whose name and password these are, or nothing.
  std::optional<AccessLevel> Authenticate(std::string_view name, std::string_view password) const;

  const User* Find(std::string_view name) const;
  const std::vector<User>& all() const { return users_; }
  int maxUsers() const { return maxUsers_; }
  bool anonymousLogin() const { return anonymousLogin_; }

 private:
  User* FindMutable(std::string_view name);
  static bool IsValidName(std::string_view name);

  std::vector<User> users_;
  int maxUsers_ = 8;
  bool anonymousLogin_ = false;
  // Passwords already checked against their slow hash, as a fast keyed digest
  // held in memory only, so that every request need not pay the slow hash.
  mutable std::map<std::string, std::string, std::less<>> checked_;
};

}  // namespace dvrsim
