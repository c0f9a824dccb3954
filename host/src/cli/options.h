// The options every subcommand shares, and those of the subcommands that
// talk to a device: ADDRESS:PORT, the user and the password. A password can
// come from -p, from a file (--password-file) or from the environment
// (DVRVIEW_PASSWORD), so that it need not sit in the process list.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>

#include "host/src/core/host.h"
#include "host/src/jobs/device_login.h"
#include "host/src/report/reporter.h"

namespace dvrview {

inline constexpr const char* kPasswordVariable = "DVRVIEW_PASSWORD";
inline constexpr const char* kDatabasePasswordVariable = "DVRVIEW_DB_PASSWORD";

struct GlobalOptions {
  std::string libraryFolder;  // empty: the folder of this program's layout
  bool json = false;
  bool verbose = false;

  std::filesystem::path Libraries() const;
  std::unique_ptr<Reporter> MakeReporter() const;
};

struct DeviceOptions {
  std::string device;
  std::string user = "admin";
  std::string password;
  std::string passwordFile;

  // The login these options name; HostError when no password was given or
  // the file cannot be read.
  DeviceLogin Resolve() const;
};

void AddGlobalOptions(CLI::App& app, GlobalOptions& options);
void AddDeviceOptions(CLI::App& command, DeviceOptions& options);
// --db FILE: the log database to log into (or read), with its password
// from DVRVIEW_DB_PASSWORD when that is set.
void AddDatabaseOption(CLI::App& command, std::string& database, bool required);
LibraryOptions DatabaseLibraryOptions(const std::string& database);

}  // namespace dvrview
