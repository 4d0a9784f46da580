// The Host names the server answers. A page of another site whose name has been made to point at
// this machine (DNS rebinding) reaches the server with the other site's name in Host; answering
// only the server's own names keeps such a page from reading the application with the browser's
// access. Other names are answered 421 Misdirected Request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace web {

class AllowedHosts {
 public:
  // `names` as a server is given them: a name or an address ("example.org", "192.0.2.7",
  // "[2001:db8::7]"), answered with `port` or without a port (as browsers send the name for
  // the scheme's default port, through a proxy for instance), or either with a port of its own
  // ("example.org:8443"), answered with that port only. Without names: localhost, 127.0.0.1,
  // [::1] and `listenAddress`, and when that is every address (0.0.0.0, ::) also `machineNames`,
  // each with `port` (and without one when `port` is 80). Raises EWebError naming an entry that
  // is none of these.
  AllowedHosts(const std::vector<std::string>& names, const std::string& listenAddress,
               uint16_t port, const std::vector<std::string>& machineNames = {});

  // Whether a request whose Host field is `host` is for this server; names compare without
  // regard to case.
  bool Allows(std::string_view host) const;
  // The Host values answered, sorted, for a server to tell.
  std::vector<std::string> Names() const;

 private:
  void Add(std::string_view entry, uint16_t port, bool withoutPort);

  std::unordered_set<std::string> FHosts;  // lower case, with their port or without
};

// Whether the server listens on every address of the machine.
bool IsEveryAddress(const std::string& listenAddress);

// This machine's names (its host name and the full one) and the addresses of its interfaces,
// IPv6 in brackets; link-local IPv6 addresses, which a Host field cannot name without a zone,
// are left out.
std::vector<std::string> MachineHostNames();

}  // namespace web
