// What the demo's benchmarks share: a store imported from the bench data set named on the command
// line into a temporary folder that is removed afterwards, and signing in as its administrator
// through the pages.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoSession.h"
#include "platform/web/Request.h"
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

// Bytes in use on the heap; with one arena (main's: call mallopt(M_ARENA_MAX, 1) first) it counts
// every thread's allocations.
inline size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The heap bytes that opening the administration page adds to a newly signed-in session: the
// click goes straight to the application and its answer is dropped before counting, so only
// what the server keeps is counted.
inline double AdministrationPageBytes(web::WebApplication& app) {
  web::testing::TTestSession browser(app);
  SignInAsAdmin(browser);
  web::TFormFields fields = browser.PageFields();
  web::testing::TTestSession::SetField(fields, "IW_Event", "btSecuritySettings");
  web::Request click = web::MakeRequest("POST", "/event", web::EncodeFormUrlEncoded(fields));
  click.Headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  click.Cookies[app.GetCookieName()] = browser.GetSession().GetId();
  const size_t before = HeapBytes();
  if (app.Handle(click).Status != 200 ||
      !demo::DemoSessionOf(browser.GetSession()).HasAdministrationStore()) {
    throw std::runtime_error("the administration page did not open");
  }
  return static_cast<double>(HeapBytes()) - static_cast<double>(before);
}

}  // namespace demo::bench
