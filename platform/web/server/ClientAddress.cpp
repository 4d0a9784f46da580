// Reading X-Forwarded-For from the right, past the trusted proxies.
#include "platform/web/server/ClientAddress.h"

#include <optional>
#include <string_view>

#include "platform/rtl/Strings.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

namespace ip = boost::asio::ip;

// An address as a list entry or an option gives it, IPv6 also in brackets; nullopt otherwise.
std::optional<ip::address> ParseAddress(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  boost::system::error_code error;
  const ip::address address = ip::make_address(std::string(text), error);
  if (error) {
    return std::nullopt;
  }
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  }
  return address;
}

// The entries of every X-Forwarded-For field, in the order sent.
std::vector<std::string_view> ForwardedFor(const THeaderList& headers) {
  std::vector<std::string_view> entries;
  for (const auto& [name, value] : headers) {
    if (!rtl::SameText(name, "X-Forwarded-For")) {
      continue;
    }
    std::string_view list = value;
    for (size_t comma = list.find(','); comma != std::string_view::npos; comma = list.find(',')) {
      entries.push_back(list.substr(0, comma));
      list.remove_prefix(comma + 1);
    }
    entries.push_back(list);
  }
  return entries;
}

}  // namespace

TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
  for (const std::string& text : addresses) {
    const std::optional<ip::address> address = ParseAddress(text);
    if (!address) {
      throw EWebError("The trusted proxy '" + text + "' is not an IP address");
    }
    FAddresses.push_back(*address);
  }
}

bool TrustedProxies::IsTrusted(const ip::address& address) const {
  for (const ip::address& trusted : FAddresses) {
    if (trusted == address) {
      return true;
    }
  }
  return false;
}

std::string TrustedProxies::ClientOf(const std::string& peer, const THeaderList& headers) const {
  if (FAddresses.empty()) {
    return peer;
  }
  const std::optional<ip::address> from = ParseAddress(peer);
  if (!from || !IsTrusted(*from)) {
    return peer;
  }
  const std::vector<std::string_view> entries = ForwardedFor(headers);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::optional<ip::address> address = ParseAddress(*entry);
    if (!address) {
      return peer;  // a trusted proxy would have written an address: the list is not believable
    }
    if (!IsTrusted(*address)) {
      return address->to_string();
    }
  }
  return peer;
}

}  // namespace web
