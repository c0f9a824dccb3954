// Starting dvrsim and speaking to its admin path.
#include "host/src/jobs/simulator.h"

#include <httplib.h>

#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Runs dvrsim as a child process and talks to it over HTTP. The constructor learns everything from
// the child's first three lines, in fixed order: the listening address, the user account, the
// admin account. The address and user account become the login handed out to others, while the
// admin account stays private and signs each admin request. The limit below applies to each line
// separately, not to the whole start.
constexpr std::chrono::seconds kStartLimit{10};

// "user U password P" and "admin user U password P", as dvrsim prints them.
bool ReadAccount(const std::string& line, const std::string& prefix, std::string& user, std::string& password) {
  if (!line.starts_with(prefix)) return false;
  const std::string rest = line.substr(prefix.size());
  const size_t space = rest.find(" password ");
  if (space == std::string::npos) return false;
  // The first " password " divides the two, so a password may contain that text but a user name
  // may not. From "ann password q" the split is at 3, and the password starts at 3 + 10, the
  // length of the separator.
  user = rest.substr(0, space);
  password = rest.substr(space + 10);
  return !user.empty() && !password.empty();
}

}  // namespace

Simulator::Simulator(const std::string& program, const std::vector<std::string>& args)
    : child_([&] {
        // Port 0 lets the system choose a free port, which is why the real one must be read from
        // the child's output.
        std::vector<std::string> argv = {program, "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
      }()) {
  // If anything below throws, ~Simulator does not run; cleaning up the child is then up to the
  // destructor of child_.
  const std::optional<std::string> listening = child_.ReadLine(kStartLimit);
  const std::string prefix = "listening on ";
  if (!listening || !listening->starts_with(prefix)) {
    throw HostError("dvrsim did not start (it said: " + listening.value_or("nothing") + ")");
  }
  const std::optional<DeviceAddress> address = ParseDeviceAddress(listening->substr(prefix.size()));
  if (!address) throw HostError("dvrsim names no port: " + *listening);
  login_.device = *address;
  const std::optional<std::string> user = child_.ReadLine(kStartLimit);
  const std::optional<std::string> admin = child_.ReadLine(kStartLimit);
  if (!user || !admin || !ReadAccount(*user, "user ", login_.user, login_.password) ||
      !ReadAccount(*admin, "admin user ", adminUser_, adminPassword_)) {
    throw HostError("dvrsim did not announce its accounts");
  }
}

// Runs even when Stop() was called earlier, so ChildProcess::Stop has to accept a second call.
Simulator::~Simulator() { child_.Stop(); }

std::string Simulator::Admin(const std::string& method, const std::string& target) const {
  httplib::Client client(login_.device.host, login_.device.port);
  client.set_basic_auth(adminUser_.c_str(), adminPassword_.c_str());
  client.set_connection_timeout(3);
  client.set_read_timeout(5);
  // Anything other than "GET" is sent as a POST with an empty body.
  httplib::Result answer = method == "GET" ? client.Get(target.c_str()) : client.Post(target.c_str(), "", "text/plain");
  if (!answer) throw HostError("dvrsim's admin path did not answer " + method + " " + target);
  if (answer->status != 200) {
    throw HostError("dvrsim's admin path refused " + method + " " + target + ": " + answer->body);
  }
  return answer->body;
}

std::string Simulator::AdminGet(const std::string& target) const { return Admin("GET", target); }
std::string Simulator::AdminPost(const std::string& target) const { return Admin("POST", target); }

// Searches for the exact text "key":" with no space after the colon and returns what lies before
// the next quote, without decoding escapes. A missing key and an empty value both give an empty
// string.
std::string JsonTextValue(const std::string& json, const std::string& key) {
  const std::string marker = "\"" + key + "\":\"";
  const size_t at = json.find(marker);
  if (at == std::string::npos) return {};
  const size_t start = at + marker.size();
  const size_t end = json.find('"', start);
  return end == std::string::npos ? std::string() : json.substr(start, end - start);
}

}  // namespace dvrview
