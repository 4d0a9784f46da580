// Request and response helpers and the form codec.
#include "platform/web/Request.h"

#include "platform/rtl/Strings.h"

namespace web {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::optional<std::string> DecodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else {
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        return std::nullopt;
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

void EncodeComponent(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '*') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

std::string_view FindHeader(const THeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (rtl::SameText(key, name)) {
      return value;
    }
  }
  return {};
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view Request::Header(std::string_view name) const {
  return FindHeader(Headers, name);
}

std::string_view Request::Cookie(const std::string& name) const {
  const auto it = Cookies.find(name);
  return it == Cookies.end() ? std::string_view() : std::string_view(it->second);
}

void CollectBody(Response& response) {
  if (TBodyProducer producer = std::exchange(response.Producer, nullptr)) {
    producer([&response](std::string_view piece) { response.Body += piece; });
  }
}

std::string_view Response::Header(std::string_view name) const {
  return FindHeader(Headers, name);
}

void Response::SetHeader(const std::string& name, std::string value) {
  for (auto& [key, existing] : Headers) {
    if (rtl::SameText(key, name)) {
      existing = std::move(value);
      return;
    }
  }
  Headers.emplace_back(name, std::move(value));
}

Request MakeRequest(std::string method, std::string path, std::string body) {
  Request request;
  request.Method = std::move(method);
  request.Path = std::move(path);
  request.Body = std::move(body);
  return request;
}

const char* RefusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::None:
      return "None";
    case Refusal::Malformed:
      return "Malformed";
    case Refusal::WrongToken:
      return "WrongToken";
    case Refusal::NotActiveForm:
      return "NotActiveForm";
    case Refusal::StaleRender:
      return "StaleRender";
    case Refusal::UnknownControl:
      return "UnknownControl";
    case Refusal::ControlNotActionable:
      return "ControlNotActionable";
    case Refusal::UnknownItem:
      return "UnknownItem";
    case Refusal::ValueNotEditable:
      return "ValueNotEditable";
    case Refusal::InvalidValue:
      return "InvalidValue";
  }
  return "?";
}

std::optional<TFormFields> ParseFormUrlEncoded(std::string_view text) {
  TFormFields fields;
  while (!text.empty()) {
    const size_t end = text.find('&');
    const std::string_view pair = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (pair.empty()) {
      continue;
    }
    const size_t equals = pair.find('=');
    auto name = DecodeComponent(pair.substr(0, equals));
    auto value = DecodeComponent(equals == std::string_view::npos ? std::string_view()
                                                                  : pair.substr(equals + 1));
    if (!name || !value) {
      return std::nullopt;
    }
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

std::string EncodeFormUrlEncoded(const TFormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) {
      out += '&';
    }
    EncodeComponent(out, name);
    out += '=';
    EncodeComponent(out, value);
  }
  return out;
}

bool ParseIndex(std::string_view text, int limit, int& value) {
  if (text.empty() || text.size() > 9) {
    return false;
  }
  int result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    result = result * 10 + (c - '0');
  }
  if (result >= limit) {
    return false;
  }
  value = result;
  return true;
}

std::map<std::string, std::string> ParseCookieHeader(std::string_view header) {
  std::map<std::string, std::string> cookies;
  while (!header.empty()) {
    const size_t end = header.find(';');
    const std::string_view pair = TrimBlanks(header.substr(0, end));
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals == 0) {
      continue;
    }
    cookies.emplace(std::string(TrimBlanks(pair.substr(0, equals))),
                    std::string(TrimBlanks(pair.substr(equals + 1))));
  }
  return cookies;
}

}  // namespace web
