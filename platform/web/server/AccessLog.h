// The access log: one line per answered request, written to stderr unless the server is given
// another sink. A line names the client, method, path (never the query, which may carry form
// values), status, body bytes, duration and a short prefix of the session id; nothing else of
// the request, so no password, token or form value can reach it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace web {

struct AccessRecord {
  std::string Client;
  std::string Method;  // empty when the request line could not be read
  std::string Target;  // as sent, query included; the line keeps only the path
  int Status = 0;
  uint64_t Bytes = 0;  // of the answer's body
  std::chrono::microseconds Duration{0};
  std::string SessionId;  // empty when no session answered
};

// The characters of a session id the log shows.
inline constexpr size_t kLoggedSessionIdLength = 8;

// `client method path status bytes duration session`, e.g.
// `127.0.0.1 GET /files/user.gif 200 981 0.4ms 3f9a1c02`, without a line break. A missing
// method, path or session is "-". Bytes outside printable ASCII, and '%' itself, are written as
// %XX so that a line can never be split or forged.
std::string FormatAccessLine(const AccessRecord& record);

// Receives each line, without its line break; may be called from several threads at once.
using AccessLogSink = std::function<void(std::string_view line)>;

// Writes the line and a line break to stderr in one call, so that lines of parallel requests
// never interleave.
void WriteAccessLineToStderr(std::string_view line);

}  // namespace web
