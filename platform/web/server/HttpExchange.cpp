// Request checks, the mapping between Beast's messages and the web core's, and the common
// headers.
#include "platform/web/server/HttpExchange.h"

#include <cstdio>
#include <ctime>

#include "platform/rtl/Strings.h"

namespace web {
namespace {

using beast_http::field;

std::string_view View(boost::beast::string_view text) {
  return {text.data(), text.size()};
}

// The parser takes any coding list that ends in chunked, and falls back to Content-Length or no
// body at all when chunked is missing; either way a proxy in front could read the body otherwise,
// so only chunked alone is accepted.
bool HasOnlyChunkedCoding(const WireRequest& header) {
  const auto codings = header.equal_range(field::transfer_encoding);
  if (codings.first == codings.second) {
    return true;
  }
  return std::next(codings.first) == codings.second &&
         rtl::SameText(TrimBlanks(View(codings.first->value())), "chunked");
}

// IMF-fixdate, with the English names written out, so that the host's locale cannot change them.
std::string HttpDate(std::time_t now) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

const char* ErrorText(int status) {
  switch (status) {
    case 400:
      return "The request is malformed.";
    case 408:
      return "The request did not arrive in time.";
    case 413:
      return "The request body is too large.";
    case 421:
      return "This server does not answer for that host name.";
    case 431:
      return "The request header is too large.";
    default:
      return "The server could not answer the request.";
  }
}

// Everything but the client's address.
Request ToCoreRequest(WireRequest& wire) {
  Request request;
  request.Method = std::string(View(wire.method_string()));
  const std::string_view target = View(wire.target());
  const size_t query = target.find('?');
  request.Path = std::string(target.substr(0, query));
  if (query != std::string_view::npos) {
    request.Query = std::string(target.substr(query + 1));
  }
  std::string cookies;
  for (const auto& header : wire) {
    request.Headers.emplace_back(std::string(View(header.name_string())),
                                 std::string(View(header.value())));
    if (header.name() == field::cookie) {
      // Several Cookie fields are one list, as if joined.
      cookies += cookies.empty() ? "" : "; ";
      cookies += View(header.value());
    }
  }
  request.Cookies = ParseCookieHeader(cookies);
  request.Body = std::move(wire.body());
  return request;
}

// A status without a body never says how long one is.
bool HasNoBody(unsigned status) {
  return status < 200 || status == 204 || status == 304;
}

WireResponse ToWireResponse(Response& response, bool head) {
  WireResponse wire;
  wire.result(static_cast<unsigned>(response.Status));
  std::string_view contentLength;
  for (const auto& [name, value] : response.Headers) {
    if (rtl::SameText(name, "Content-Length")) {
      contentLength = value;
    } else {
      wire.insert(name, value);
    }
  }
  if (HasNoBody(wire.result_int())) {
    return wire;
  }
  if (!head) {
    wire.body() = std::move(response.Body);
    wire.prepare_payload();
  } else if (!contentLength.empty()) {
    // The answer to HEAD gives the length a GET would have, without the bytes.
    wire.set(field::content_length,
             boost::beast::string_view(contentLength.data(), contentLength.size()));
  } else {
    wire.content_length(response.Body.size());
  }
  return wire;
}

// The answer to send for the application's `response`.
HttpExchange ToExchange(const AnswerShape& shape, Response response) {
  HttpExchange exchange;
  TBodyProducer producer = std::exchange(response.Producer, nullptr);
  exchange.Response = ToWireResponse(response, shape.Head);
  exchange.SessionId = std::move(response.SessionId);
  exchange.Response.version(shape.Version);
  exchange.Response.keep_alive(shape.KeepAlive);
  if (producer && !shape.Head && !HasNoBody(exchange.Response.result_int())) {
    exchange.Response.content_length(boost::none);
    if (shape.Version >= 11) {
      exchange.Response.chunked(true);
    } else {
      exchange.Response.keep_alive(false);  // the end of the body is the end of the connection
    }
    exchange.Producer = std::move(producer);
  }
  AddCommonHeaders(exchange.Response);
  return exchange;
}

}  // namespace

const char* const kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'; form-action 'self'";

void ApplyLimits(RequestParser& parser, const HttpLimits& limits) {
  parser.header_limit(limits.HeaderBytes);
  parser.body_limit(limits.BodyBytes);
}

int CheckRequestHeader(const WireRequest& header) {
  const std::string_view target = View(header.target());
  if (target.empty() || target.front() != '/') {
    return 400;  // absolute URLs are for proxies, "*" for server-wide OPTIONS: neither is ours
  }
  const size_t hosts = header.count(field::host);
  if (hosts > 1 || (header.version() == 11 && hosts == 0)) {
    return 400;
  }
  return HasOnlyChunkedCoding(header) ? 0 : 400;
}

bool ExpectsContinue(const WireRequest& header) {
  const auto expect = header.find(field::expect);
  return header.version() == 11 && expect != header.end() &&
         rtl::SameText(TrimBlanks(View(expect->value())), "100-continue");
}

int StatusForParseError(const boost::system::error_code& error) {
  if (error == beast_http::error::header_limit) {
    return 431;
  }
  return error == beast_http::error::body_limit ? 413 : 400;
}

int HttpAdapter::CheckHeader(const WireRequest& header) const {
  if (const int status = CheckRequestHeader(header); status != 0) {
    return status;
  }
  const auto host = header.find(field::host);
  // Only HTTP/1.0 may leave Host out; such a request names no other site.
  return host == header.end() || FHosts.Allows(View(host->value())) ? 0 : 421;
}

PreparedRequest HttpAdapter::Prepare(WireRequest wire, const std::string& peer,
                                     bool mayKeepAlive) const {
  PreparedRequest request;
  request.Shape.KeepAlive = wire.keep_alive() && mayKeepAlive;
  request.Shape.Head = wire.method() == beast_http::verb::head;
  request.Shape.Version = wire.version();
  request.Core = ToCoreRequest(wire);
  request.Core.ClientAddress = FProxies.ClientOf(peer, request.Core.Headers);
  return request;
}

bool HttpAdapter::NeedsSession(const PreparedRequest& request) const {
  return WebApplication::IsSessionRequest(request.Core);
}

std::string HttpAdapter::SessionIdOf(const PreparedRequest& request) const {
  return std::string(FApplication.RequestedSessionId(request.Core));
}

bool HttpAdapter::IsSignedIn(const std::string& sessionId) const {
  return !sessionId.empty() && FApplication.IsSignedIn(sessionId);
}

HttpExchange HttpAdapter::Handle(const PreparedRequest& request) const {
  try {
    return ToExchange(request.Shape, FApplication.Handle(request.Core));
  } catch (const std::exception&) {
    // Handle answers the errors of forms itself; what reaches here is a fault of the server.
    HttpExchange exchange;
    exchange.Response = ErrorResponse(500);
    exchange.Response.version(request.Shape.Version);
    return exchange;
  }
}

HttpExchange HttpAdapter::Answer(WireRequest wire, const std::string& peer,
                                 bool mayKeepAlive) const {
  return Handle(Prepare(std::move(wire), peer, mayKeepAlive));
}

HttpExchange HttpAdapter::SessionBusy(const AnswerShape& shape, std::string sessionId) {
  HttpExchange exchange = ToExchange(shape, WebApplication::SessionBusyResponse());
  exchange.SessionId = std::move(sessionId);
  return exchange;
}

WireResponse HttpAdapter::ErrorResponse(int status) {
  WireResponse wire;
  wire.result(static_cast<unsigned>(status));
  wire.set(field::content_type, "text/plain; charset=utf-8");
  wire.set(field::cache_control, "no-store");
  wire.body() = ErrorText(status);
  wire.body() += '\n';
  wire.prepare_payload();
  wire.keep_alive(false);
  AddCommonHeaders(wire);
  return wire;
}

void AddCommonHeaders(WireResponse& response) {
  response.set(field::date, HttpDate(std::time(nullptr)));
  response.set("Content-Security-Policy", kContentSecurityPolicy);
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
}

}  // namespace web
