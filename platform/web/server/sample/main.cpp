// Serves the sample application until SIGINT or SIGTERM:
//   web_sample_server [--address A] [--port N] [--threads N] [--workers N]
// Port 0 takes a free port; the address served is printed on stdout.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/web/server/HttpServer.h"
#include "platform/web/server/sample/SampleApplication.h"

namespace {

bool ParseNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

int Usage(const char* problem) {
  std::fprintf(
      stderr, "%s\nusage: web_sample_server [--address A] [--port N] [--threads N] [--workers N]\n",
      problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  web::HttpServerOptions options;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    int number = 0;
    if (std::strcmp(argv[i], "--address") == 0 && hasValue) {
      options.Address = argv[++i];
    } else if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
      if (!ParseNumber(argv[++i], 0, 65535, number)) {
        return Usage("The port must be a number from 0 to 65535.");
      }
      options.Port = static_cast<uint16_t>(number);
    } else if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
      if (!ParseNumber(argv[++i], 1, 256, number)) {
        return Usage("The thread count must be a number from 1 to 256.");
      }
      options.Threads = number;
    } else if (std::strcmp(argv[i], "--workers") == 0 && hasValue) {
      if (!ParseNumber(argv[++i], 1, 256, number)) {
        return Usage("The worker count must be a number from 1 to 256.");
      }
      options.Workers = number;
    } else {
      return Usage((std::string("Unknown argument: ") + argv[i]).c_str());
    }
  }
  try {
    web::sample::SampleApplication sample;
    web::HttpServer server(sample.Application(), options);
    std::printf("Serving the sample application on http://%s:%u/\n", server.GetAddress().c_str(),
                static_cast<unsigned>(server.GetPort()));
    std::fflush(stdout);
    return web::RunUntilSignalled(server);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "web_sample_server: %s\n", e.what());
    return 1;
  }
}
