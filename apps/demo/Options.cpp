// Reading the demo's options.
#include "apps/demo/Options.h"

#include <charconv>
#include <cstring>
#include <fstream>

namespace demo {
namespace {

uint16_t ParsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535 || text.empty()) {
    throw DemoError("The port must be a number from 0 to 65535, not \"" + std::string(text) + "\"");
  }
  return static_cast<uint16_t>(value);
}

}  // namespace

DemoOptions ParseOptions(int argc, const char* const* argv) {
  DemoOptions options;
  bool dataGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) {
      throw DemoError(name.rfind("--", 0) == 0 ? "The option " + name + " needs a value"
                                               : "Unknown argument: " + name);
    }
    const std::string value = argv[++i];
    if (name == "--address") {
      options.Address = value;
    } else if (name == "--port") {
      options.Port = ParsePort(value);
    } else if (name == "--data") {
      options.DataDir = value;
      dataGiven = true;
    } else if (name == "--database") {
      if (value.empty()) {
        throw DemoError("The database needs a connection string");
      }
      options.Database = value;
    } else if (name == "--database-password-file") {
      options.DatabasePasswordFile = value;
    } else if (name == "--import") {
      options.ImportDir = value;
    } else if (name == "--host") {
      options.Hosts.push_back(value);
    } else if (name == "--trusted-proxy") {
      options.TrustedProxies.push_back(value);
    } else if (name == "--export-access-review") {
      if (value.empty()) {
        throw DemoError("The access review needs a file name to be written to");
      }
      options.ExportAccessReview = value;
    } else {
      throw DemoError("Unknown option: " + name);
    }
  }
  if (options.DataDir.empty()) {
    throw DemoError("The data folder must not be empty");
  }
  if (dataGiven && !options.Database.empty()) {
    throw DemoError(
        "The store is either a data folder (--data) or a database (--database), "
        "not both");
  }
  if (!options.DatabasePasswordFile.empty()) {
    if (options.Database.empty()) {
      throw DemoError(
          "--database-password-file is the password file of --database, which is "
          "missing");
    }
    if (!std::ifstream(options.DatabasePasswordFile)) {
      throw DemoError("Cannot read the password file " + options.DatabasePasswordFile);
    }
  }
  return options;
}

}  // namespace demo
