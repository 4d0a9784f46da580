// The demo program's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/demo/DemoError.h"

namespace demo {

struct DemoOptions {
  std::string Address = "127.0.0.1";
  uint16_t Port = 8080;  // 0 takes a free port
  std::string DataDir = "./demo-data";
  std::string ImportDir;  // empty: the sample data
  // The Host names the server answers (--host, repeated); empty: the server's defaults.
  std::vector<std::string> Hosts;
  // Reverse proxies whose X-Forwarded-For names the client (--trusted-proxy, repeated).
  std::vector<std::string> TrustedProxies;
  // Not empty: write the access review of the store to this file and exit, serving nothing.
  std::string ExportAccessReview;
};

inline constexpr const char* kUsage =
    "usage: iwsec_demo [--address A] [--port N] [--data DIR] [--import DIR] [--host NAME]...\n"
    "                  [--trusted-proxy ADDRESS]...\n"
    "       iwsec_demo [--data DIR] [--import DIR] --export-access-review FILE\n";

// Reads the options; raises DemoError naming what is wrong (an unknown option, a missing value,
// a port outside 0..65535).
DemoOptions ParseOptions(int argc, const char* const* argv);

}  // namespace demo
