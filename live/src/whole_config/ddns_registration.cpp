// The DDNS registration request ahead of a whole-configuration write.
#include "live/src/whole_config/ddns_registration.h"

#include "live/src/cgi/base64.h"
#include "live/src/cgi/cgi_request.h"
#include "live/src/state/library_state.h"
#include "live/src/whole_config/config_items.h"
#include "live/src/writer/query_format.h"

namespace onwatch {

namespace {
// This is a value of network.dnsName, and in the DNS item list the same index sends
// DNSName=default.
constexpr int32_t kOrvaneService = 3;
}  // namespace

// A change of the DDNS user name alone, or a new password for another service, does not count. The
// section bit is tested too, since the item bits have no effect without it.
bool NeedsDdnsRegistration(const DvrConfigAllRecord& record) {
  using namespace config_items;
  const DvrConfigWriteSelection& selection = record.writeSelection;
  return (selection.sections & kDnsSection) != 0 && record.network.dnsName == kOrvaneService &&
         (selection.dns & (kDnsPasswordBit | kDnsDomainBit)) != 0;
}

// The query builder checks just the texts of selected items. The current password and the two
// authentication texts are not items, so they have to be checked here before the registration
// reads them.
bool DdnsTextsComplete(const DvrNetworkConfig& network) {
  return IsTerminated(network.dnsUpdateUsername) && IsTerminated(network.dnsUpdatePassword) &&
         IsTerminated(network.dnsUpdatePasswordToWrite) && IsTerminated(network.dnsUpdateDomain) &&
         IsTerminated(network.ddnsAuthText) && IsTerminated(network.ddnsAuthCookie);
}

DdnsRegistration RegisterWithDdns(const DeviceWriter& writer, const DvrConfigAllRecord& record) {
  using namespace config_items;
  if (!NeedsDdnsRegistration(record)) return DdnsRegistration::kNotNeeded;
  const DvrNetworkConfig& network = record.network;

  // The account is the DDNS user with the password the device has now.
  const std::string accountText =
      Credentials(FieldText(network.dnsUpdateUsername), FieldText(network.dnsUpdatePassword));
  const std::optional<std::string> account = Base64Encode(accountText);
  const std::string server = writer.state().ddns.Base();
  // Both cases end before any request is made, and the caller then writes without the password and
  // domain items.
  if (!account || server.empty()) return DdnsRegistration::kFailed;

  std::string url = server;
  AppendFormat(url, "cgi-bin/ddns_orvane_final.cgi?Account=%s&Authenticate=%s&AuthenticateCookie=%s", *account,
               FieldText(network.ddnsAuthText), FieldText(network.ddnsAuthCookie));
  const bool password = (record.writeSelection.dns & kDnsPasswordBit) != 0;
  const bool domain = (record.writeSelection.dns & kDnsDomainBit) != 0;
  // The operation number must match the fields sent: DNS bits 0x30 give 6 with both texts, 0x20
  // gives 2 and 0x10 gives 1.
  if (password && domain) {
    AppendFormat(url, "&HostName=%s&NewMachinePassword=%s&Operation=6", FieldText(network.dnsUpdateDomain),
                 FieldText(network.dnsUpdatePasswordToWrite));
  } else if (domain) {
    AppendFormat(url, "&HostName=%s&Operation=2", FieldText(network.dnsUpdateDomain));
  } else {
    // The early return has ruled out that neither bit is set, so the password is selected here.
    AppendFormat(url, "&NewMachinePassword=%s&Operation=1", FieldText(network.dnsUpdatePasswordToWrite));
  }
  CgiExchange exchange(DeviceWriter::kAnswerCapacity);
  return exchange.Request(writer.engine(), writer.number(), accountText, url) == 1 ? DdnsRegistration::kRegistered
                                                                                  : DdnsRegistration::kFailed;
}

}  // namespace onwatch
