// The address a request comes from, which sessions are bounded by and sign-ins counted by.
// Behind a reverse proxy every request comes from the proxy; the proxy names the client in
// X-Forwarded-For by appending the address it got the request from to whatever list the request
// brought. Only what trusted proxies appended is true, so the client is the rightmost entry that
// is not a trusted proxy, and the list is believed only when the peer itself is a trusted proxy:
// anyone else could write it.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <string>
#include <vector>

#include "platform/web/Request.h"

namespace web {

class TrustedProxies {
 public:
  // None: X-Forwarded-For is never believed.
  TrustedProxies() = default;
  // Raises EWebError naming an entry that is not an IP address.
  explicit TrustedProxies(const std::vector<std::string>& addresses);

  // The client of a request that `peer` sent with `headers`: the rightmost X-Forwarded-For entry
  // (over all such fields, in the order sent) that is not a trusted proxy when `peer` is one, and
  // `peer` otherwise, and also when that entry is not an address or the list holds none but
  // trusted proxies. An IPv4 address a dual-stack socket maps into IPv6 is given as IPv4.
  std::string ClientOf(const std::string& peer, const THeaderList& headers) const;

 private:
  bool IsTrusted(const boost::asio::ip::address& address) const;

  std::vector<boost::asio::ip::address> FAddresses;
};

}  // namespace web
