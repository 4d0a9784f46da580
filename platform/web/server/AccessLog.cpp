// Formatting and writing access log lines.
#include "platform/web/server/AccessLog.h"

#include <unistd.h>

#include <cstdio>

namespace web {
namespace {

void AppendSafe(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (text.empty()) {
    out += '-';
    return;
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > ' ' && byte < 0x7F && c != '%') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

}  // namespace

std::string FormatAccessLine(const AccessRecord& record) {
  std::string line;
  line.reserve(96);
  AppendSafe(line, record.Client);
  line += ' ';
  AppendSafe(line, record.Method);
  line += ' ';
  const std::string_view target = record.Target;
  AppendSafe(line, target.substr(0, target.find('?')));
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %d %llu %.1fms ", record.Status,
                static_cast<unsigned long long>(record.Bytes),
                static_cast<double>(record.Duration.count()) / 1000.0);
  line += numbers;
  AppendSafe(line, std::string_view(record.SessionId).substr(0, kLoggedSessionIdLength));
  return line;
}

void WriteAccessLineToStderr(std::string_view line) {
  std::string text(line);
  text += '\n';
  // One write of the whole line: the kernel keeps it together even when requests end at once.
  const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
  static_cast<void>(written);  // a log that cannot be written must not stop the server
}

}  // namespace web
