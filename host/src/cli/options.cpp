// Declaring and reading the shared options.
#include "host/src/cli/options.h"

#include <cstdlib>
#include <fstream>

#include "host/src/core/host_error.h"
#include "host/src/core/program_folder.h"

namespace dvrview {

// Declares the options that several subcommands share and turns their parsed values into what the
// jobs need: a library folder, a reporter, a device login and library options. The Add functions
// bind command-line options to fields of a caller's struct, which therefore has to stay alive
// until parsing is done. The other functions read those fields and are meant to run afterwards.
std::filesystem::path GlobalOptions::Libraries() const {
  return libraryFolder.empty() ? DefaultLibraryFolder() : std::filesystem::path(libraryFolder);
}

std::unique_ptr<Reporter> GlobalOptions::MakeReporter() const {
  return std::make_unique<Reporter>(Reporter::StyleFor(json, stdout), stdout, verbose);
}

DeviceLogin DeviceOptions::Resolve() const {
  DeviceLogin login;
  const std::optional<DeviceAddress> address = ParseDeviceAddress(device);
  // The parser's check has already refused such an address; this covers a DeviceOptions that was
  // filled in some other way.
  if (!address) throw HostError("'" + device + "' is not ADDRESS:PORT");
  login.device = *address;
  login.user = user;
  // A password file wins over password, which holds the value from -p or the environment.
  if (!passwordFile.empty()) {
    std::ifstream file(passwordFile);
    // An empty file fails here, but an empty first line is read as an empty password.
    if (!file || !std::getline(file, login.password)) throw HostError("cannot read a password from " + passwordFile);
    // getline removes only the '\n', so a file with Windows line ends would leave a '\r' on the
    // password: "abc\r\n" becomes "abc".
    if (!login.password.empty() && login.password.back() == '\r') login.password.pop_back();
  } else {
    login.password = password;
  }
  return login;
}

void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
  app.add_option("--lib-dir", options.libraryFolder,
                 "folder of the libraries (default: the lib folder beside this program's bin folder)");
  app.add_flag("--json", options.json, "one JSON object a line, for scripts");
  app.add_flag("-v,--verbose", options.verbose, "also show the libraries' periodic picture and recording information");
}

void AddDeviceOptions(CLI::App& command, DeviceOptions& options) {
  // The validator returns an empty string to accept a value and an error text to refuse it, so a
  // bad address is reported during parsing.
  command.add_option("device", options.device, "the device, ADDRESS:PORT")
      ->required()
      ->check(CLI::Validator(
          [](std::string& text) { return ParseDeviceAddress(text) ? std::string() : "'" + text + "' is not ADDRESS:PORT"; },
          "ADDRESS:PORT"));
  command.add_option("-u,--user", options.user, "user name")->capture_default_str();
  // The parser looks at the environment variable only when the option is absent from the command
  // line.
  command.add_option("-p,--password", options.password, "password (also from DVRVIEW_PASSWORD)")
      ->envname(kPasswordVariable);
  command.add_option("--password-file", options.passwordFile,
                     "read the password from the first line of FILE (before -p and DVRVIEW_PASSWORD)");
}

void AddDatabaseOption(CLI::App& command, std::string& database, bool required) {
  auto* option = command.add_option("--db", database, "the log database file (its password from DVRVIEW_DB_PASSWORD)");
  if (required) option->required();
}

LibraryOptions DatabaseLibraryOptions(const std::string& database) {
  LibraryOptions options;
  if (!database.empty()) options.database = std::filesystem::absolute(database);
  // A variable that is set but empty is treated like one that is not set.
  if (const char* password = std::getenv(kDatabasePasswordVariable); password != nullptr && *password != '\0') {
    options.databasePassword = password;
  }
  return options;
}

}  // namespace dvrview
