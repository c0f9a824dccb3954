// Credentials and access levels, refused as a device refuses them: wrong or
// missing credentials with 401, a group below the page's with "Access
// denied", an unknown page or action with "Unknown request".
#include <gtest/gtest.h>

#include <thread>

#include "sim/src/protocol/handle_request.h"
#include "sim/tests/support/test_device.h"

namespace dvrsim::testing {
namespace {

// The three refusals as whole bodies: a code line, then the text. Tests compare them in full, so
// an extra line would fail.
const std::string kUnauthorized = "401\nUnauthorized\n";
const std::string kDenied = "-1\nAccess denied\n";
const std::string kUnknown = "-1\nUnknown request\n";

struct AccessCase {
  const char* user;      // "" sends no credentials
  // Lets a row give a wrong password without repeating the right one in the others.
  const char* password;  // nullptr: the user's own
  const char* target;
  // A refused group still gets 200 on these pages, with the refusal in the body; 401 is for
  // credentials, and 404 appears for unknown streams and channels.
  int httpStatus;
  // An empty string stands for an accepted request that has no text body: a live stream or a
  // recording to fetch.
  std::string body;      // the whole body, or "0\nOK\n" for any accepted answer
};

// Rows vary one thing at a time: the same page is asked for by different groups, or the same user
// asks for a wrong page, action, category or channel. "ADMIN" is accepted with admin's password,
// so user names are compared without case. guest may open the event stream while nobody is denied
// video, and a recording is denied to user but given to admin.
const AccessCase kCases[] = {
    {"", nullptr, "/cgi-bin/nobody/Machine.cgi?action=get_capability", 401, kUnauthorized},
    {"admin", "wrong", "/cgi-bin/user/Config.cgi?action=get&category=General.*", 401, kUnauthorized},
    {"stranger", "x", "/cgi-bin/user/Config.cgi?action=get&category=General.*", 401, kUnauthorized},
    {"ADMIN", "admin-pw", "/cgi-bin/user/Config.cgi?action=get&category=General.*", 200, "0\nOK\n"},
    {"nobody", nullptr, "/cgi-bin/nobody/Machine.cgi?action=get_capability", 200, "0\nOK\n"},
    {"nobody", nullptr, "/cgi-bin/guest/Login.cgi?", 200, kDenied},
    {"guest", nullptr, "/cgi-bin/guest/UserInfo.cgi?action=get", 200, "0\nOK\n"},
    {"guest", nullptr, "/cgi-bin/user/Config.cgi?action=get&category=General.*", 200, kDenied},
    {"guest", nullptr, "/stream/events", 200, ""},
    {"nobody", nullptr, "/stream/video?channel=1", 200, kDenied},
    {"user", nullptr, "/cgi-bin/user/Config.cgi?action=set&General.DeviceTitle=x", 200, "0\nOK\n"},
    {"user", nullptr, "/cgi-bin/user/Connect.cgi?action=query", 200, "0\nOK\n"},
    {"user", nullptr, "/cgi-bin/supervisor/PwdGrp.cgi?action=list", 200, kDenied},
    {"user", nullptr, "/cgi-bin/supervisor/Time.cgi?action=set&year=2011&month=1&day=1&hour=0&minute=0", 200, kDenied},
    {"user", nullptr, "/OPTION:SET_PARAMETER&audio_ch=1", 200, "0\nOK\n"},
    {"guest", nullptr, "/OPTION:SET_PARAMETER&audio_ch=1", 200, kDenied},
    {"admin", nullptr, "/cgi-bin/user/Foo.cgi?action=get", 200, kUnknown},
    {"admin", nullptr, "/cgi-bin/guest/Config.cgi?action=get&category=*", 200, kUnknown},
    {"admin", nullptr, "/cgi-bin/user/Config.cgi?action=bogus", 200, kUnknown},
    {"admin", nullptr, "/cgi-bin/user/Config.cgi?action=get&category=Nothing.*", 200, kUnknown},
    {"admin", nullptr, "/cgi-bin/supervisor/PwdGrp.cgi?action=get&param=other", 200, kUnknown},
    {"admin", nullptr, "/cgi-bin/user/Factory.cgi?action=set", 200, kUnknown},
    {"admin", nullptr, "/index.html", 200, kUnknown},
    {"admin", nullptr, "/stream/video?channel=17", 404, kUnknown},
    {"admin", nullptr, "/stream/nothing", 404, kUnknown},
    {"user", nullptr, "/stream/recording?name=CH01_0001&group=1", 200, kDenied},
    {"admin", nullptr, "/stream/recording?name=CH01_0001&group=1", 200, ""},
};

TEST(AccessTest, CredentialsAndGroupsDecideWhatARequestGets) {
  TestDevice device(39);
  for (const AccessCase& c : kCases) {
    // Names the user and target in a failure message, since all rows share the same checks.
    SCOPED_TRACE(std::string(c.user) + " " + c.target);
    Request request;
    request.target = c.target;
    // A row without a user leaves authorization empty, as a client does that has not been asked
    // for credentials yet.
    if (*c.user) request.authorization = BasicHeader(c.user, c.password ? c.password : PasswordOf(c.user));
    Answer answer = HandleRequest(device.device(), request);
    EXPECT_EQ(answer.httpStatus, c.httpStatus);
    // Accepted answers differ after the status lines, so only their beginning is compared.
    if (c.body == "0\nOK\n") {
      EXPECT_TRUE(answer.body.starts_with(c.body)) << answer.body;
    } else if (!c.body.empty()) {
      EXPECT_EQ(answer.body, c.body);
    } else {
      // Such an answer must carry something for the server to send: a stream kind or a file.
      // HandleRequest only describes it, so the test needs no connection.
      EXPECT_TRUE(answer.stream != StreamKind::kNone || answer.fetch.has_value());
    }
    if (c.httpStatus == 401) {
      // ASSERT rather than EXPECT, because the next lines index the first header.
      ASSERT_EQ(answer.headers.size(), 1u);
      EXPECT_EQ(answer.headers[0].first, "WWW-Authenticate");
      EXPECT_TRUE(answer.headers[0].second.starts_with("Basic"));
    }
  }
}

TEST(AccessTest, AnonymousLoginLetsInAGuestWithoutCredentials) {
  TestDevice device(2);
  // The setting is changed through the device's own page, and it must be accepted or the checks
  // below would prove nothing.
  ASSERT_EQ(device.Body("/cgi-bin/supervisor/PwdGrp.cgi?action=update&AnonymousLogin=ENABLE"), "0\nOK\n");
  EXPECT_TRUE(device.Ask("/cgi-bin/guest/Login.cgi?", "").body.starts_with("0\nOK\n"));
  // Anonymous access reaches no further than guest: the configuration page is denied here just as
  // it is to the guest user in the table.
  EXPECT_EQ(device.Ask("/cgi-bin/user/Config.cgi?action=get&category=*", "").body, kDenied);
  // Wrong credentials stay wrong.
  Request request;
  request.target = "/cgi-bin/guest/Login.cgi?";
  // A request that does carry credentials is judged by them and does not fall back to anonymous
  // guest access.
  request.authorization = BasicHeader("admin", "wrong");
  EXPECT_EQ(HandleRequest(device.device(), request).httpStatus, 401);
}

TEST(AccessTest, RefusedLoginsLastTheirTimeAndTheAdminPathHasItsOwnCredentials) {
  TestDevice device(39);
  // Device logins are refused for one second; the next check has to run within that time.
  EXPECT_EQ(device.Admin("/admin/refuse-logins?seconds=1").httpStatus, 200);
  EXPECT_EQ(device.Ask("/cgi-bin/guest/Login.cgi?").httpStatus, 401);
  // The admin path still answers during the refusal, so a test can keep control of the device.
  EXPECT_EQ(device.Admin("/admin/state", "GET").httpStatus, 200);
  // A tenth of a second more than the refusal lasts, so that the following login falls after its
  // end.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(device.Ask("/cgi-bin/guest/Login.cgi?").httpStatus, 200);

  // Device users are no admins, and admin actions want their method.
  Request request;
  request.target = "/admin/state";
  // Correct credentials of the device's admin user, which the admin path must still reject. The
  // refusal is JSON, unlike the two-line text of the device pages.
  request.authorization = BasicHeader("admin", PasswordOf("admin"));
  Answer answer = HandleRequest(device.device(), request);
  EXPECT_EQ(answer.httpStatus, 401);
  EXPECT_EQ(answer.body, "{\"ok\":false,\"error\":\"unauthorized\"}");
  // A known action with the wrong method gives 405, an unknown action 404.
  EXPECT_EQ(device.Admin("/admin/drop", "GET").httpStatus, 405);
  EXPECT_EQ(device.Admin("/admin/nothing").httpStatus, 404);
  // One bad value or omission each: a negative delay, an unknown mode, a missing count, an unknown
  // event kind, a channel that is too high, 30 February, and a switch that is neither 0 nor 1.
  for (const char* bad : {"/admin/delay?ms=-1", "/admin/malform?mode=late&count=1", "/admin/malform?mode=huge",
                          "/admin/event?kind=fire&channel=1", "/admin/event?kind=motion&channel=17",
                          "/admin/clock?time=2011-02-30%2001:00:00", "/admin/disk-full?on=2"}) {
    Answer refused = device.Admin(bad);
    EXPECT_EQ(refused.httpStatus, 400) << bad;
    // Only the start is compared, leaving the wording of the reason free to change.
    EXPECT_TRUE(refused.body.starts_with("{\"ok\":false,\"error\":")) << refused.body;
  }
}

TEST(AccessTest, TheRequestLogKeepsPasswordsOut) {
  TestDevice device(39);
  // Two forms of secret are sent before the log is read: an account password in pwd, and a
  // configuration key ending in Password. Both values are unusual words, so finding one in the log
  // can only mean a leak.
  device.Body("/cgi-bin/supervisor/PwdGrp.cgi?action=add&user=op&pwd=s3cret&grp=user&lifetime=INFINITE");
  device.Body("/cgi-bin/user/Config.cgi?action=set&Network.PPPOE.Password=hidden&Network.PPPOE.Username=me");
  const std::string log = device.Admin("/admin/requests", "GET").body;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  EXPECT_EQ(log.find("hidden"), std::string::npos) << log;
  // The value is masked while its name and the following parameter stay readable.
  EXPECT_NE(log.find("pwd=***&grp=user"), std::string::npos) << log;
  // Masking works item by item: the user name sent in the same request as the hidden password is
  // still logged.
  EXPECT_NE(log.find("Network.PPPOE.Username=me"), std::string::npos) << log;
  // The whole configuration shows no account password.
  EXPECT_NE(device.Body("/cgi-bin/user/Config.cgi?action=get&category=*").find("Account.User1.Password=\n"),
            std::string::npos);
}

}  // namespace
}  // namespace dvrsim::testing
