// Reading the host list, its defaults and this machine's names.
#include "platform/web/server/HostNames.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <cctype>
#include <charconv>
#include <set>

#include "platform/web/WebError.h"

namespace web {
namespace {

namespace ip = boost::asio::ip;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsHostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// An address of the listening options as a Host field names it: IPv6 in brackets.
std::string AsHost(const std::string& address) {
  return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

// Whether `name`, without a port, is a name, an IPv4 address or an IPv6 address in brackets.
bool IsHost(std::string_view name) {
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    boost::system::error_code error;
    ip::make_address_v6(std::string(name.substr(1, name.size() - 2)), error);
    return !error;
  }
  return !name.empty() && std::all_of(name.begin(), name.end(), IsHostCharacter);
}

// The port after a name: true with `port` 0 when there is none.
bool ParsePort(std::string_view text, uint16_t& port) {
  port = 0;
  if (text.empty()) {
    return true;
  }
  if (text.front() != ':' || text.size() == 1) {
    return false;
  }
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 1, end, value);
  if (error != std::errc() || stop != end || value == 0 || value > 65535) {
    return false;
  }
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

AllowedHosts::AllowedHosts(const std::vector<std::string>& names, const std::string& listenAddress,
                           uint16_t port, const std::vector<std::string>& machineNames) {
  for (const std::string& name : names) {
    Add(name, port, true);
  }
  if (!names.empty()) {
    return;
  }
  std::vector<std::string> defaults = {"localhost", "127.0.0.1", "[::1]"};
  if (IsEveryAddress(listenAddress)) {
    defaults.insert(defaults.end(), machineNames.begin(), machineNames.end());
  } else {
    defaults.push_back(AsHost(listenAddress));
  }
  for (const std::string& name : defaults) {
    Add(name, port, port == 80);
  }
}

void AllowedHosts::Add(std::string_view entry, uint16_t port, bool withoutPort) {
  const std::string lower = Lower(entry);
  const size_t close = lower.rfind(']');
  const size_t colon = lower.find(':', close == std::string::npos ? 0 : close);
  const std::string name = lower.substr(0, colon);
  uint16_t own = 0;
  if (!IsHost(name) || !ParsePort(std::string_view(lower).substr(name.size()), own)) {
    throw EWebError("The host name '" + std::string(entry) +
                    "' is not a name or an address, with or without a port (an IPv6 address in "
                    "brackets)");
  }
  if (own != 0) {
    FHosts.insert(lower);
    return;
  }
  FHosts.insert(name + ":" + std::to_string(port));
  if (withoutPort) {
    FHosts.insert(name);
  }
}

bool AllowedHosts::Allows(std::string_view host) const {
  return FHosts.count(Lower(host)) != 0;
}

std::vector<std::string> AllowedHosts::Names() const {
  std::vector<std::string> names(FHosts.begin(), FHosts.end());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsEveryAddress(const std::string& listenAddress) {
  boost::system::error_code error;
  const ip::address address = ip::make_address(listenAddress, error);
  return !error && address.is_unspecified();
}

std::vector<std::string> MachineHostNames() {
  std::set<std::string> names;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
    names.insert(host);
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) == 0) {
      if (found != nullptr && found->ai_canonname != nullptr) {
        names.insert(found->ai_canonname);
      }
      freeaddrinfo(found);
    }
  }
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) == 0) {
    for (const ifaddrs* one = interfaces; one != nullptr; one = one->ifa_next) {
      const sockaddr* address = one->ifa_addr;
      if (address != nullptr && address->sa_family == AF_INET) {
        const auto& v4 = *reinterpret_cast<const sockaddr_in*>(address);
        names.insert(ip::make_address_v4(ntohl(v4.sin_addr.s_addr)).to_string());
      } else if (address != nullptr && address->sa_family == AF_INET6) {
        const auto& v6 = *reinterpret_cast<const sockaddr_in6*>(address);
        ip::address_v6::bytes_type bytes;
        std::copy(std::begin(v6.sin6_addr.s6_addr), std::end(v6.sin6_addr.s6_addr), bytes.begin());
        const ip::address_v6 ipv6(bytes);
        if (!ipv6.is_link_local()) {
          names.insert('[' + ipv6.to_string() + "]");
        }
      }
    }
    freeifaddrs(interfaces);
  }
  return {names.begin(), names.end()};
}

}  // namespace web
