// Feeds raw bytes through the server's whole request path in-process, as a connection would:
// Beast's parser under the server's limits, the header checks, the adapter, the application's
// sessions and dispatch to the sample form. An input may hold several pipelined requests. To get
// past the anti-forgery check, "{sid}", "{token}", "{form}" and "{seq}" in a parsed request's
// Cookie fields and body stand for the values of the session the input last spoke with.
// Anything but an answer (a crash, an escaped exception, a sanitizer report, a leak) is a fault,
// and so is an answer that does not serialize.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/server/HttpExchange.h"
#include "platform/web/server/sample/SampleApplication.h"
#include "platform/web/server/testing/HttpClient.h"

namespace {

using web::beast_http::field;

struct SessionValues {
  std::string Id;
  std::string Token;
  std::string Form;
  std::string Sequence;
};

void ReplaceAll(std::string& text, std::string_view marker, const std::string& value) {
  for (size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
}

std::string Substituted(std::string text, const SessionValues& session) {
  ReplaceAll(text, "{sid}", session.Id);
  ReplaceAll(text, "{token}", session.Token);
  ReplaceAll(text, "{form}", session.Form);
  ReplaceAll(text, "{seq}", session.Sequence);
  return text;
}

void Substitute(web::WireRequest& request, const SessionValues& session) {
  std::vector<std::string> cookies;
  for (auto range = request.equal_range(field::cookie); range.first != range.second;
       ++range.first) {
    cookies.push_back(Substituted(std::string(range.first->value()), session));
  }
  request.erase(field::cookie);
  for (const std::string& cookie : cookies) {
    request.insert(field::cookie, cookie);
  }
  request.body() = Substituted(std::move(request.body()), session);
}

// What the input's next request turned out to be.
enum class Parsed { Complete, Refused, Incomplete };

Parsed ParseOne(const web::HttpAdapter& adapter, std::string_view& input,
                web::RequestParser& parser, int& refusal) {
  bool headerChecked = false;
  for (;;) {
    if (input.empty()) {
      return Parsed::Incomplete;  // a connection would wait, then answer 408
    }
    boost::system::error_code error;
    const size_t used = parser.put(boost::asio::buffer(input.data(), input.size()), error);
    input.remove_prefix(used);
    if (error == web::beast_http::error::need_more) {
      return Parsed::Incomplete;
    }
    if (error) {
      refusal = web::StatusForParseError(error);
      return Parsed::Refused;
    }
    if (parser.is_header_done() && !headerChecked) {
      headerChecked = true;
      refusal = adapter.CheckHeader(parser.get());
      if (refusal != 0) {
        return Parsed::Refused;
      }
    }
    if (parser.is_done()) {
      return Parsed::Complete;
    }
  }
}

void Serialize(const web::WireResponse& response) {
  std::ostringstream out;
  out << response;
  if (!out) {
    std::abort();
  }
}

// Takes the session's id from the exchange and, as a browser would, the fields of a post-back
// from the page it answered with.
void Remember(const web::HttpExchange& exchange, SessionValues& session,
              std::vector<std::string>& started) {
  if (!exchange.SessionId.empty() && exchange.SessionId != session.Id) {
    started.push_back(exchange.SessionId);
    session.Id = exchange.SessionId;
  }
  const std::string& page = exchange.Response.body();
  if (const std::string token = web::testing::HiddenField(page, "IW_Token"); !token.empty()) {
    session.Token = token;
    session.Form = web::testing::HiddenField(page, "IW_FormId");
    session.Sequence = web::testing::HiddenField(page, "IW_Seq");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static web::sample::SampleApplication sample;
  // The seeds name localhost; a trusted proxy lets X-Forwarded-For reach the sessions.
  static const web::HttpAdapter adapter(sample.Application(),
                                        web::AllowedHosts({"localhost"}, "127.0.0.1", 80),
                                        web::TrustedProxies({"127.0.0.1"}));
  std::string_view input(reinterpret_cast<const char*>(data), size);
  SessionValues session;
  std::vector<std::string> started;
  for (int requests = 0; requests < 16; ++requests) {
    web::RequestParser parser;
    web::ApplyLimits(parser, web::HttpLimits{});
    int refusal = 0;
    const Parsed parsed = ParseOne(adapter, input, parser, refusal);
    if (parsed == Parsed::Refused) {
      Serialize(web::HttpAdapter::ErrorResponse(refusal));
    }
    if (parsed != Parsed::Complete) {
      break;
    }
    web::WireRequest request = parser.release();
    Substitute(request, session);
    const web::HttpExchange exchange = adapter.Answer(std::move(request), "127.0.0.1", true);
    Serialize(exchange.Response);
    Remember(exchange, session, started);
    if (!exchange.Response.keep_alive()) {
      break;
    }
  }
  // Sessions live past the input otherwise, and the process would fill up with them.
  for (const std::string& id : started) {
    sample.Application().EndSession(id);
  }
  return 0;
}
