// Keys of the network record and of the time-server settings.
#include <cstddef>

#include "common/ascii.h"
#include "common/text_scan.h"
#include "dvr/onwatch.h"
#include "live/src/config/config_keys.h"
#include "live/src/state/session.h"

namespace onwatch::config_keys {

using dvr::TextScanner;

namespace {

// Builds the key entries of the network record and of the time-server settings, pairing a key with
// a field offset and a text, number or named-value store. Three keys need an action of their own:
// the DDNS password is stored twice, the DNS service name mixes two kinds of comparison, and the
// filter lock time changes unit. Network() places the entries of Sntp() between its own two
// groups, and Sntp() can also supply them separately.
#define NET_INT(key, member) IntKey(key, Part::kNetwork, offsetof(DvrNetworkConfig, member))
#define NET_TEXT(key, member) \
  TextKey(key, Part::kNetwork, offsetof(DvrNetworkConfig, member), sizeof(DvrNetworkConfig::member))
#define NET_NAMED(key, member, names) NamedKey(key, Part::kNetwork, offsetof(DvrNetworkConfig, member), names)
// For members one byte wide; NET_NAMED would write four bytes and overwrite what follows.
#define NET_BYTE(key, member, names) NamedByteKey(key, Part::kNetwork, offsetof(DvrNetworkConfig, member), names)

const NamedValue kBootProtos[] = {{"STATIC", 0}, {"PPPOE", 1}, {"DHCP", 2}};
const NamedValue kDnsNames[] = {{"custom", 0}, {"dyndns", 1}, {"statdns", 2}};
const NamedValue kLowerYesNo[] = {{"yes", 1}, {"no", 0}};
const NamedValue kPolicies[] = {{"ALLOW", 1}, {"DENY", 0}};
const NamedValue kSntpMethods[] = {{"AUTOMATIC", 0}, {"MANUAL", 1}};

// The current DDNS password is also the password a later write sends.
void DnsUpdatePassword(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  auto* network = targets.Get<DvrNetworkConfig>(Part::kNetwork);
  if (network == nullptr) return;
  CopyTextField(network->dnsUpdatePassword, value);
  // Without this second copy, a later write would send whatever password the field held before.
  CopyTextField(network->dnsUpdatePasswordToWrite, value);
}

// The "orvane" service is named exactly; the others by their leading letters.
void DnsName(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  auto* network = targets.Get<DvrNetworkConfig>(Part::kNetwork);
  if (network == nullptr) return;
  // The table gives codes 0 to 2 and the exact name gives 3; another name leaves dnsName as it
  // was.
  if (auto code = MatchName(value, kDnsNames)) {
    network->dnsName = *code;
  } else if (dvr::EqualsIgnoringCase(value, "orvane")) {
    network->dnsName = 3;
  }
}

// The device counts the lock time in seconds; the record in minutes.
void FilterLocktime(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  auto* network = targets.Get<DvrNetworkConfig>(Part::kNetwork);
  int32_t seconds = 0;
  TextScanner scanner(value);
  // Keeps whole minutes only: 300 gives 5, 90 gives 1 and 59 gives 0. A value that does not scan
  // leaves the lock time unchanged.
  if (network != nullptr && scanner.Int(seconds)) network->filter.errorLocktime = seconds / 60;
}

}  // namespace

std::vector<KeyEntry> Sntp() {
  constexpr Part p = Part::kSntp;
  // The closing = keeps the GMT key from matching a GMTOffset line.
  return {
      IntKey("Network.SNTP.GMT=", p, offsetof(DvrSntpConfig, gmt)),
      IntKey("Network.SNTP.GMTOffset=", p, offsetof(DvrSntpConfig, gmtOffset)),
      NamedKey("Network.SNTP.Method=", p, offsetof(DvrSntpConfig, method), kSntpMethods),
      TextKey("Network.SNTP.ServerName=", p, offsetof(DvrSntpConfig, serverName), sizeof(DvrSntpConfig::serverName)),
  };
}

std::vector<KeyEntry> Network() {
  // Text entries carry the size of their member as the limit for the copy, so resizing a field in
  // DvrNetworkConfig needs no change here.
  std::vector<KeyEntry> head = {
      NET_NAMED("Network.BootProto=", bootProto, kBootProtos),
      NET_TEXT("Network.IPAddress=", ipAddress),
      NET_TEXT("Network.DefaultRouter=", defaultRouter),
      NET_TEXT("Network.SubnetMask=", subnetMask),
      NET_TEXT("Network.DNSServer1=", dnsServer1),
      NET_TEXT("Network.DNSServer2=", dnsServer2),
      NET_INT("Network.WebPort=", webPort),
      NET_TEXT("Network.PPPOE.Username=", pppoeUsername),
      NET_TEXT("Network.PPPOE.Password=", pppoePassword),
      NET_BYTE("Network.DNSUpdate.Enabled=", dnsUpdateEnabled, kYesNo),
      NET_TEXT("Network.DNSUpdate.Username=", dnsUpdateUsername),
      NET_TEXT("Network.DNSUpdate.DefaultUsername=", dnsUpdateDefaultUsername),
      CustomKey("Network.DNSUpdate.Password=", &DnsUpdatePassword, Part::kNetwork),
      NET_TEXT("Network.DNSUpdate.Domain=", dnsUpdateDomain),
      CustomKey("Network.DNSUpdate.DNSName=", &DnsName, Part::kNetwork),
      NET_TEXT("Network.SMTP.Sender=", smtpSender),
      NET_TEXT("Network.SMTP.MailServer=", smtpMailServer),
      NET_TEXT("Network.SMTP.Receivers=", smtpReceivers),
      NET_BYTE("Network.SMTP.Authentication.Enabled=", smtpAuthEnabled, kLowerYesNo),
      NET_TEXT("Network.SMTP.Authentication.Username=", smtpAuthUsername),
      NET_TEXT("Network.SMTP.Authentication.Password=", smtpAuthPassword),
      NET_TEXT("Network.FTP.Username=", ftpUsername),
      NET_TEXT("Network.FTP.Password=", ftpPassword),
      NET_INT("Network.FTP.Port=", ftpPort),
      NET_TEXT("Network.FTP.Server=", ftpServer),
      NET_TEXT("Network.FTP.Directory=", ftpDirectory),
  };
  // Offsets of filter members are measured from the start of the network record, because FieldAt
  // adds them to that record's address. The rules text takes its size from DvrNetworkFilter, the
  // type of the nested member.
  std::vector<KeyEntry> tail = {
      NET_TEXT("Network.eth0.MACAddress=", macAddress),
      NET_BYTE("Network.UPNP.Enabled=", upnpEnabled, kYesNo),
      NET_TEXT("Network.UPNP.FriendlyName=", upnpFriendlyName),
      NET_INT("Network.Filter.ErrorCount=", filter.errorCount),
      CustomKey("Network.Filter.ErrorLocktime=", &FilterLocktime, Part::kNetwork),
      NET_BYTE("Network.Filter.ICMP8=", filter.icmp8, kEnableDisable),
      NET_BYTE("Network.Filter.Enabled=", filter.enabled, kYesNo),
      NET_BYTE("Network.Filter.Input.Policy=", filter.inputPolicy, kPolicies),
      TextKey("Network.Filter.Input.Rules=", Part::kNetwork, offsetof(DvrNetworkConfig, filter.inputRules),
              sizeof(DvrNetworkFilter::inputRules)),
  };
  // The time-server entries keep their own part, so with kSntp unset their lines change nothing
  // while the network lines are still stored. The group order decides a line that holds keys of
  // more than one group.
  return Concat({head, Sntp(), tail});
}

}  // namespace onwatch::config_keys
