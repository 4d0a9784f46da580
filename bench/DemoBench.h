// What the demo's benchmarks share: a store imported from the bench data set named on the command
// line into a temporary folder that is removed afterwards, and signing in as its administrator
// through the pages.
#pragma once

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "platform/web/testing/TestSession.h"

namespace demo::bench {

inline constexpr const char* kAdminPassword = "bench-admin-password";

// Runs `work` with the data set folder (argv[1]) and a fresh store folder, for it to import the
// data set into. Returns the program's exit status: 2 for a wrong command line, 1 when `work`
// raised (its message printed), 0 otherwise.
inline int RunOnStoreFolder(
    int argc, char** argv,
    const std::function<void(const std::string& dataSet, const std::string& storeDir)>& work) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_SET_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path storeDir =
      std::filesystem::temp_directory_path() /
      ("iwsec-" + std::filesystem::path(argv[0]).filename().string() + "-" +
       std::to_string(getpid()));
  int status = 0;
  try {
    work(argv[1], storeDir.string());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    status = 1;
  }
  std::filesystem::remove_all(storeDir);
  return status;
}

inline void SignInAsAdmin(web::testing::TTestSession& browser) {
  browser.Open();
  browser.Type("edUserName", "admin");
  browser.Type("edPassword", kAdminPassword);
  browser.Click("btSignIn");
}

}  // namespace demo::bench
