// supervisor/PwdGrp.cgi (user accounts) and guest/UserInfo.cgi (who is
// connected, and the address a client is seen from).
#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// The shared ending of add, update and delete. The different reasons for failure all become the
// same refusal, and the page is marked changed on success alone.
Answer Outcome(PageContext& page, AccountOutcome outcome) {
  if (outcome != AccountOutcome::kDone) return Refused(Refusal::kInvalid);
  page.changed = true;
  return Accepted();
}

Answer ListUsers(const Users& users) {
  Lines lines;
  for (const User& user : users.all()) {
    lines.Add(user.name + ".Level", LevelText(user.level));
    lines.Add(user.name + ".Lifetime", user.lifetime);
  }
  return Accepted(lines);
}

// One request changes one thing: max_user is looked for first, then AnonymousLogin, then a user. A
// request with both max_user and user therefore sets the limit and leaves the account alone.
Answer Update(PageContext& page) {
  Users& users = page.state.users;
  if (std::optional<std::string_view> max = page.query.Find("max_user")) {
    std::optional<int> count = ParseIntIn(*max, 1, Users::kMostUsers);
    if (!count || !users.SetMaxUsers(*count)) return Refused(Refusal::kInvalid);
    page.changed = true;
    return Accepted();
  }
  if (std::optional<std::string_view> anonymous = page.query.Find("AnonymousLogin")) {
    // Both words are checked before the setting is touched, because the line below would take a
    // misspelt ENABLE for a DISABLE.
    if (!EqualsNoCase(*anonymous, "ENABLE") && !EqualsNoCase(*anonymous, "DISABLE")) return Refused(Refusal::kInvalid);
    users.SetAnonymousLogin(EqualsNoCase(*anonymous, "ENABLE"));
    page.changed = true;
    return Accepted();
  }
  std::optional<std::string_view> name = page.query.Find("user");
  if (!name) return Refused(Refusal::kInvalid);
  // A field missing from the query is passed on as empty text, so Users cannot tell it from one
  // that was sent empty.
  return Outcome(page, users.Update(*name, page.query.Find("pwd").value_or(""), page.query.Find("grp").value_or(""),
                                    page.query.Find("lifetime").value_or("")));
}

}  // namespace

Answer PwdGrpPage(PageContext& page) {
  Users& users = page.state.users;
  if (page.Is("action", "get")) {
    if (!page.Is("param", "max_user")) return Refused(Refusal::kUnknown);
    return Accepted(Lines().Add("max_user", users.maxUsers()));
  }
  if (page.Is("action", "list")) return ListUsers(users);
  if (page.Is("action", "add")) {
    std::optional<std::string_view> name = page.query.Find("user");
    if (!name) return Refused(Refusal::kInvalid);
    return Outcome(page, users.Add(*name, page.query.Find("pwd").value_or(""), page.query.Find("grp").value_or(""),
                                   page.query.Find("lifetime").value_or("")));
  }
  if (page.Is("action", "update")) return Update(page);
  if (page.Is("action", "del")) {
    std::optional<std::string_view> name = page.query.Find("user");
    if (!name) return Refused(Refusal::kInvalid);
    return Outcome(page, users.Delete(*name));
  }
  return Refused(Refusal::kUnknown);
}

Answer UserInfoPage(PageContext& page) {
  if (page.Is("action", "checkip")) {
    return Accepted(Lines().Raw(page.request.remoteAddress + ":" + std::to_string(page.request.remotePort)));
  }
  if (!page.Is("action", "get")) return Refused(Refusal::kUnknown);
  // Online: the users watching pictures now, with sound when they also listen.
  std::vector<OpenStream> streams = page.device.streams().Snapshot();
  // Collected apart from the answer because the number of entries has to come first and is not
  // known until the loop ends.
  Lines users;
  int count = 0;
  // An entry stands for a video stream, not for a person: a user with two pictures open is listed
  // and counted twice.
  for (const OpenStream& stream : streams) {
    if (stream.kind != StreamKind::kVideo) continue;
    bool listening = false;
    // Sound belongs to a viewer when both user and address match, so the same account listening
    // from another address does not add AUDIO here.
    for (const OpenStream& other : streams) {
      listening = listening || (other.kind == StreamKind::kAudio && other.user == stream.user &&
                                other.address == stream.address);
    }
    // The lookup finds nothing for a name that has no account, which can happen when a user is
    // deleted while still watching; such a stream is shown with guest level.
    const User* user = page.state.users.Find(stream.user);
    users.Add("Username", stream.user.empty() ? "anonymous" : stream.user);
    users.Add("IPAddress", stream.address);
    users.Add("Level", user ? LevelText(user->level) : LevelText(AccessLevel::kGuest));
    users.Add("Media", listening ? "MJPEG AUDIO" : "MJPEG");
    ++count;
  }
  Lines lines;
  lines.Add("Online-Number", count).Append(users);
  return Accepted(lines);
}

}  // namespace dvrsim
