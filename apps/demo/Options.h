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
  // Not empty: the store is this PostgreSQL database (a libpq connection string or a
  // postgresql:// address without a password) instead of the data folder's SQLite file.
  std::string Database;
  // The password file for the database; empty: the file PGPASSFILE names, or libpq's default.
  std::string DatabasePasswordFile;
  std::string ImportDir;  // empty: the sample data
  // The Host names the server answers (--host, repeated); empty: the server's defaults.
  std::vector<std::string> Hosts;
  // Reverse proxies whose X-Forwarded-For names the client (--trusted-proxy, repeated).
  std::vector<std::string> TrustedProxies;
  // Not empty: write the access review of the store to this file and exit, serving nothing.
  std::string ExportAccessReview;
};

inline constexpr const char* kUsage =
    "usage: iwsec_demo [--address A] [--port N] [STORE] [--import DIR] [--host NAME]...\n"
    "                  [--trusted-proxy ADDRESS]...\n"
    "       iwsec_demo [STORE] [--import DIR] --export-access-review FILE\n"
    "STORE: --data DIR (a SQLite file in DIR, the default ./demo-data), or\n"
    "       --database postgresql://HOST:PORT/DB?user=USER [--database-password-file FILE]\n";

// Reads the options; raises DemoError naming what is wrong (an unknown option, a missing value,
// a port outside 0..65535, both --data and --database, a password file without a database or one
// that cannot be read).
DemoOptions ParseOptions(int argc, const char* const* argv);

}  // namespace demo
