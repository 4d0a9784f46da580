// The transport-independent request and response of the web core. An HTTP server fills a Request
// from the wire and writes the Response back; tests build them by hand. Also the codec of
// application/x-www-form-urlencoded bodies, which post-backs use.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

using THeaderList = std::vector<std::pair<std::string, std::string>>;
// Name-value pairs in the order they were sent; a name may repeat.
using TFormFields = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string Method;  // "GET", "POST", ...
  std::string Path;    // without the query, e.g. "/files/user.gif"
  std::string Query;   // after '?', still encoded
  THeaderList Headers;
  std::map<std::string, std::string> Cookies;
  std::string Body;
  std::string ClientAddress;

  // The first header of that name (compared without regard to case); empty when absent.
  std::string_view Header(std::string_view name) const;
  // The cookie's value; empty when absent.
  std::string_view Cookie(const std::string& name) const;
};

// Why a post-back or asynchronous event was refused; None when it was carried out.
enum class Refusal {
  None,
  Malformed,             // the body is not a form post or lacks the framework's fields
  WrongToken,            // the anti-forgery token is not the session's
  NotActiveForm,         // names a form that is not the session's active form
  StaleRender,           // the render it answers is not the latest one
  UnknownControl,        // names a control the form does not have
  ControlNotActionable,  // the control was disabled or hidden in the rendered page
  UnknownItem,           // a tree item that does not exist or was not rendered
  ValueNotEditable,      // a value for a control that did not accept one
  InvalidValue,          // a value that the control cannot hold (radio index, tab index)
};

const char* RefusalName(Refusal refusal);

// A request of that method and path (and body), as tests and benchmarks send them.
Request MakeRequest(std::string method, std::string path, std::string body = {});

// Takes the next piece of an answer's body; raises when the client has gone, which ends the
// producer.
using TBodyWriter = std::function<void(std::string_view)>;
// Writes an answer's body piece by piece, as it is sent.
using TBodyProducer = std::function<void(const TBodyWriter&)>;

struct Response {
  int Status = 200;
  THeaderList Headers;
  std::string Body;
  // When set, the body is what it writes (Body stays empty), sent while it writes it, so that an
  // answer too big to hold whole takes little memory; it travels without Content-Length, chunked
  // to HTTP/1.1 clients. A producer that raises cuts the answer off, so that the client sees it
  // incomplete rather than a shorter file.
  TBodyProducer Producer;
  // For logs and tests; not sent to the browser.
  Refusal Refused = Refusal::None;
  // The id of the session that answered (after a new id, the new one); empty when none did.
  std::string SessionId;

  std::string_view Header(std::string_view name) const;
  // Replaces the header of that name or adds it.
  void SetHeader(const std::string& name, std::string value);
};

// Runs the producer of `response`, when it has one, into its Body: for callers that take answers
// whole.
void CollectBody(Response& response);

// Decodes a form body or query string ('+' is a blank, %XX a byte); nullopt when a '%' is not
// followed by two hexadecimal digits.
std::optional<TFormFields> ParseFormUrlEncoded(std::string_view text);
std::string EncodeFormUrlEncoded(const TFormFields& fields);

// Whether a submitted `text` is a decimal number from 0 to `limit` - 1 (a radio item, a tab page);
// sets `value` when it is.
bool ParseIndex(std::string_view text, int limit, int& value);

// `text` without the blanks and tabs around it, as header values are read.
std::string_view TrimBlanks(std::string_view text);

// Splits a Cookie header ("a=1; b=2"); the first of repeated names wins.
std::map<std::string, std::string> ParseCookieHeader(std::string_view header);

}  // namespace web

#pragma GCC visibility pop
