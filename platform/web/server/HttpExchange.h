// The socket-free half of serving HTTP: the limits a request is read under, the checks on its
// header that the parser leaves to the server, the status each kind of unreadable request is
// answered with, and the adapter that turns a parsed request into the web core's Request, asks
// the application and builds the answer to send, with the headers every answer carries. The
// connection and the fuzz target both run requests through here, so what the fuzzer reaches is
// what a client reaches.
#pragma once

#include <boost/beast/http.hpp>
#include <cstdint>
#include <string>

#include "platform/web/Application.h"
#include "platform/web/server/ClientAddress.h"
#include "platform/web/server/HostNames.h"

namespace web {

namespace beast_http = boost::beast::http;
using WireRequest = beast_http::request<beast_http::string_body>;
using WireResponse = beast_http::response<beast_http::string_body>;
using RequestParser = beast_http::request_parser<beast_http::string_body>;

struct HttpLimits {
  uint32_t HeaderBytes = 8 * 1024;  // request line and header fields together
  uint64_t BodyBytes = 1024 * 1024;
};

// Sets `parser`'s header and body limits; call before it reads anything.
void ApplyLimits(RequestParser& parser, const HttpLimits& limits);

// The status to refuse a request with once its header is parsed, or 0 to read on: 400 for a
// target that is not a path, an HTTP/1.1 request without exactly one Host, or a transfer coding
// other than chunked alone. (The parser itself refuses versions other than 1.0 and 1.1.)
int CheckRequestHeader(const WireRequest& header);

// Whether the client waits for "100 Continue" before it sends the body.
bool ExpectsContinue(const WireRequest& header);

// The status a request the parser rejected is answered with: 431 past the header limit, 413 past
// the body limit, 400 for anything else.
int StatusForParseError(const boost::system::error_code& error);

// What the answer to a request must follow of it.
struct AnswerShape {
  bool KeepAlive = false;
  bool Head = false;  // headers only
  unsigned Version = 11;
};

// A request read off the wire, in the web core's terms.
struct PreparedRequest {
  Request Core;
  AnswerShape Shape;
};

// An answer and what the access log says about it.
struct HttpExchange {
  // Complete, or only the header when Producer is set.
  WireResponse Response;
  // Writes the body as it is sent (chunked to HTTP/1.1 clients; to HTTP/1.0 ones, the connection
  // closes after it). Run by a worker, not on the connection's lane.
  TBodyProducer Producer;
  std::string SessionId;  // the session that answered; empty when none did
};

class HttpAdapter {
 public:
  // `application` must outlive the adapter. Requests are answered for `hosts` only; the client
  // of a request that a trusted proxy sends is the one the proxy names.
  HttpAdapter(WebApplication& application, AllowedHosts hosts, TrustedProxies proxies = {})
      : FApplication(application), FHosts(std::move(hosts)), FProxies(std::move(proxies)) {}

  // The status to refuse a request with once its header is parsed, or 0 to read on: those of
  // CheckRequestHeader, then 421 for a Host field this server does not answer.
  int CheckHeader(const WireRequest& header) const;
  // Maps a complete request that `peer` sent to the web core's. Its answer keeps the connection
  // open when the client asked for that and `mayKeepAlive` is set.
  PreparedRequest Prepare(WireRequest request, const std::string& peer, bool mayKeepAlive) const;

  // Whether the application answers `request` within a session, running its handlers: then it
  // may take their time, and it waits for the session's other requests (SessionIdOf says which
  // session's). Other requests (files, refusals) are answered at once.
  bool NeedsSession(const PreparedRequest& request) const;
  // The session the request's cookie names; empty when it names none (a new session).
  std::string SessionIdOf(const PreparedRequest& request) const;
  // Whether the live session of that id has a user signed in (WebApplication::IsSignedIn).
  bool IsSignedIn(const std::string& sessionId) const;

  // Asks the application. An error that escapes it becomes a 500 answer; nothing escapes this
  // call but std::bad_alloc. Thread-safe.
  HttpExchange Handle(const PreparedRequest& request) const;
  // Prepare and Handle in one.
  HttpExchange Answer(WireRequest request, const std::string& peer, bool mayKeepAlive) const;

  // The answer to a request whose session already has as many requests pending as it may: 503,
  // with the reason; the connection stays open.
  static HttpExchange SessionBusy(const AnswerShape& shape, std::string sessionId);
  // The plain-text answer to a request that could not be read, was not for this server or could
  // not be handled (`status` 400 to 599); it closes the connection.
  static WireResponse ErrorResponse(int status);

 private:
  WebApplication& FApplication;
  AllowedHosts FHosts;
  TrustedProxies FProxies;
};

// Adds the headers every answer carries: Date, and the security headers. The content security
// policy lets only scripts from the server's own origin run, which is enough for the pages
// because they load the framework's script from its URL and hold no inline script or event
// handler attribute; it forbids plugins, base URL changes and framing by other pages. Styles may
// be inline, as controls are placed by style attributes.
void AddCommonHeaders(WireResponse& response);

// The value of the Content-Security-Policy header.
extern const char* const kContentSecurityPolicy;

}  // namespace web
