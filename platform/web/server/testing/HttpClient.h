// A blocking HTTP client over one TCP connection, for the server's tests and the load benchmark.
// It sends raw bytes or simple requests, reads answers with a time limit (parsed with Beast's
// parser), tells whether the server closed the connection, and keeps the cookies the server sets
// (a session's, and a proxy's that pins the client to an instance). Also the few page fields a
// post-back needs, read from the page's HTML.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/Request.h"
#include "platform/web/server/HttpExchange.h"

namespace web::testing {

using namespace std::chrono_literals;

class HttpClient {
 public:
  // Connects to `address`:`port`; raises std::runtime_error when it cannot. A
  // `receiveBufferBytes` above 0 fixes the socket's receive buffer at about that size, so that a
  // client that does not read holds the server back soon.
  explicit HttpClient(uint16_t port, const std::string& address = "127.0.0.1",
                      int receiveBufferBytes = 0);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // Sends all of `bytes`; false when the connection is gone.
  bool Send(std::string_view bytes);
  // The next answer; nullopt when the connection closed, or `timeout` passed, before a whole
  // answer came. `head`: the answer is to a HEAD request and has no body.
  std::optional<WireResponse> Read(std::chrono::milliseconds timeout = 5s, bool head = false);
  // Whether the server closes the connection within `timeout`; drops what it still sends.
  bool ClosedWithin(std::chrono::milliseconds timeout);
  // Whether the server closes or resets the connection within `timeout`, read or not: for a
  // client that never reads what the server sends.
  bool HungUpWithin(std::chrono::milliseconds timeout);

  // GET or form POST of `path` with the cookies, for the host and port connected to;
  // raises std::runtime_error without an answer. The cookie follows what the answer sets. A POST
  // answered with a redirect (303, as the page's form without the script is) is followed with a
  // GET, as a browser does.
  WireResponse Get(const std::string& path);
  WireResponse Post(const std::string& path, const TFormFields& fields);
  // The Cookie field sent ("name=value; ..."); empty before the server set one.
  std::string Cookie() const;
  // Replaces the cookies with those of a Cookie field.
  void SetCookie(std::string_view cookie);

 private:
  WireResponse Exchange(const std::string& request);
  void KeepCookie(const WireResponse& response);
  // "Cookie: ...\r\n", or nothing without cookies.
  std::string CookieField() const;

  int FSocket = -1;
  std::string FHost;                            // the Host field: address and port
  std::string FPending;                         // received bytes not parsed yet
  std::map<std::string, std::string> FCookies;  // by name
};

// The value of the hidden page field `name` (IW_FormId, IW_Seq, IW_Token) in `html`; empty
// when the page has none.
std::string HiddenField(std::string_view html, std::string_view name);

// The fields of a post-back of the page `html` that clicks `control` and sends `values`.
TFormFields PostBackFields(std::string_view html, const std::string& control,
                           const TFormFields& values = {});

}  // namespace web::testing
