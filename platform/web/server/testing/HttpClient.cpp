// The blocking client: POSIX sockets with poll for the time limits.
#include "platform/web/server/testing/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace web::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket reports one of `events` (or an error, or the connection's end); false
// when `deadline` passed first.
bool WaitFor(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd wanted{socket, events, 0};
    const int ready = ::poll(&wanted, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      return false;
    }
  }
}

bool WaitReadable(int socket, Clock::time_point deadline) {
  return WaitFor(socket, POLLIN, deadline);
}

// Receives into `out`; 0 at the end of the stream or on an error.
size_t Receive(int socket, std::string& out) {
  char chunk[16384];
  ssize_t got;
  do {
    got = ::recv(socket, chunk, sizeof chunk, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    return 0;
  }
  out.append(chunk, static_cast<size_t>(got));
  return static_cast<size_t>(got);
}

}  // namespace

HttpClient::HttpClient(uint16_t port, const std::string& address, int receiveBufferBytes)
    : FHost(address + ":" + std::to_string(port)) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr) != 1) {
    throw std::runtime_error("Not an IPv4 address: " + address);
  }
  FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FSocket >= 0 && receiveBufferBytes > 0) {
    // Before connecting, so that the window the server is offered stays small.
    ::setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  }
  if (FSocket < 0 ||
      ::connect(FSocket, reinterpret_cast<const sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    const std::string reason = std::strerror(errno);
    if (FSocket >= 0) {
      ::close(FSocket);
    }
    throw std::runtime_error("Cannot connect to " + address + ":" + std::to_string(port) + ": " +
                             reason);
  }
  // Requests are small and answered one by one: do not hold them back.
  const int on = 1;
  ::setsockopt(FSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

HttpClient::~HttpClient() {
  ::close(FSocket);
}

bool HttpClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::optional<WireResponse> HttpClient::Read(std::chrono::milliseconds timeout, bool head) {
  const auto deadline = Clock::now() + timeout;
  beast_http::response_parser<beast_http::string_body> parser;
  // Not boost::none: this Beast compares the length with it and takes none as zero.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  parser.skip(head);
  for (;;) {
    boost::system::error_code error;
    while (!FPending.empty() && !parser.is_done()) {
      const size_t used = parser.put(boost::asio::buffer(FPending), error);
      FPending.erase(0, used);
      if (error == beast_http::error::need_more) {
        break;
      }
      if (error) {
        return std::nullopt;
      }
      if (used == 0) {
        break;
      }
    }
    if (parser.is_done()) {
      return parser.release();
    }
    if (!WaitReadable(FSocket, deadline)) {
      return std::nullopt;
    }
    if (Receive(FSocket, FPending) == 0) {
      if (!parser.got_some()) {
        return std::nullopt;
      }
      // An answer without a length ends with the connection.
      parser.put_eof(error);
      return !error && parser.is_done() ? std::optional(parser.release()) : std::nullopt;
    }
  }
}

bool HttpClient::ClosedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string dropped;
  for (;;) {
    if (!WaitReadable(FSocket, deadline)) {
      return false;
    }
    if (Receive(FSocket, dropped) == 0) {
      return true;
    }
    dropped.clear();
  }
}

bool HttpClient::HungUpWithin(std::chrono::milliseconds timeout) {
  return WaitFor(FSocket, POLLRDHUP, Clock::now() + timeout);
}

WireResponse HttpClient::Get(const std::string& path) {
  return Exchange("GET " + path + " HTTP/1.1\r\nHost: " + FHost + "\r\n" + CookieField() + "\r\n");
}

WireResponse HttpClient::Post(const std::string& path, const TFormFields& fields) {
  const std::string body = EncodeFormUrlEncoded(fields);
  WireResponse answer =
      Exchange("POST " + path + " HTTP/1.1\r\nHost: " + FHost + "\r\n" + CookieField() +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body);
  if (answer.result_int() == 303) {
    return Get(std::string(answer[beast_http::field::location]));  // as a browser follows it
  }
  return answer;
}

WireResponse HttpClient::Exchange(const std::string& request) {
  if (!Send(request)) {
    throw std::runtime_error("The server closed the connection before the request was sent");
  }
  auto response = Read();
  if (!response) {
    throw std::runtime_error("No answer to: " + request.substr(0, request.find('\r')));
  }
  KeepCookie(*response);
  return std::move(*response);
}

void HttpClient::KeepCookie(const WireResponse& response) {
  const auto [first, last] = response.equal_range(beast_http::field::set_cookie);
  for (auto field = first; field != last; ++field) {
    const std::string_view value(field->value().data(), field->value().size());
    const std::string_view pair = value.substr(0, value.find(';'));
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string name(pair.substr(0, equals));
    // An emptied cookie (Max-Age=0) is the server ending the session.
    if (equals + 1 == pair.size()) {
      FCookies.erase(name);
    } else {
      FCookies[name] = std::string(pair.substr(equals + 1));
    }
  }
}

std::string HttpClient::Cookie() const {
  std::string header;
  for (const auto& [name, value] : FCookies) {
    header += (header.empty() ? "" : "; ") + name + "=" + value;
  }
  return header;
}

void HttpClient::SetCookie(std::string_view cookie) {
  FCookies = ParseCookieHeader(cookie);
}

std::string HttpClient::CookieField() const {
  const std::string cookie = Cookie();
  return cookie.empty() ? std::string() : "Cookie: " + cookie + "\r\n";
}

std::string HiddenField(std::string_view html, std::string_view name) {
  const std::string marker = "name=\"" + std::string(name) + "\" value=\"";
  const size_t at = html.find(marker);
  if (at == std::string_view::npos) {
    return {};
  }
  const size_t begin = at + marker.size();
  return std::string(html.substr(begin, html.find('"', begin) - begin));
}

TFormFields PostBackFields(std::string_view html, const std::string& control,
                           const TFormFields& values) {
  TFormFields fields = {{"IW_FormId", HiddenField(html, "IW_FormId")},
                        {"IW_Seq", HiddenField(html, "IW_Seq")},
                        {"IW_Token", HiddenField(html, "IW_Token")},
                        {"IW_Event", control},
                        {"IW_Item", ""}};
  fields.insert(fields.end(), values.begin(), values.end());
  return fields;
}

}  // namespace web::testing
