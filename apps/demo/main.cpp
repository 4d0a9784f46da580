// The demo program: prepares the store (seeded or imported on first start), the data folder's
// SQLite file or a PostgreSQL database, then serves the demo until Ctrl-C.
//   iwsec_demo [--address A] [--port N] [STORE] [--import DIR] [--host NAME]...
//              [--trusted-proxy ADDRESS]...
// or writes the store's access review to FILE as CSV and exits:
//   iwsec_demo [STORE] --export-access-review FILE
// STORE is --data DIR, or --database CONNECTION [--database-password-file FILE] (Options.h).
// The administrator's password of a new store comes from DEMO_ADMIN_PASSWORD, or is generated
// and printed once.
#include <cstdio>
#include <cstdlib>

#include "apps/demo/AccessReviewExport.h"
#include "apps/demo/DemoApplication.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/Options.h"
#include "apps/demo/Storage.h"
#include "platform/web/server/HttpServer.h"

namespace {

void ReportSetup(const demo::StoreSetup& setup) {
  if (setup.Upgraded) {
    std::printf(
        "Upgraded the store %s: grants and memberships now belong to their owners; "
        "%lld that named a user, group or permission no longer there were dropped\n",
        setup.Path.c_str(), static_cast<long long>(setup.DroppedRows));
  }
  if (!setup.Created) {
    std::printf("Using the store %s\n", setup.Path.c_str());
    return;
  }
  std::printf("Created the store %s\n", setup.Path.c_str());
  if (!setup.GeneratedPassword.empty()) {
    std::printf("The administrator's password (shown this once): %s\n",
                setup.GeneratedPassword.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  demo::DemoOptions options;
  try {
    options = demo::ParseOptions(argc, argv);
  } catch (const demo::DemoError& e) {
    std::fprintf(stderr, "%s\n%s", e.what(), demo::kUsage);
    return 2;
  }
  try {
    std::unique_ptr<demo::DemoStorage> storage = demo::OpenStorage(options);
    const char* password = std::getenv("DEMO_ADMIN_PASSWORD");
    const demo::StoreSetup setup =
        demo::PrepareStore(*storage, options.ImportDir, password ? password : "");
    ReportSetup(setup);
    if (!options.ExportAccessReview.empty()) {
      const size_t lines = demo::ExportAccessReview(*storage, options.ExportAccessReview,
                                                    demo::OperatingSystemUser());
      std::printf("Wrote the access review, %zu lines, to %s\n", lines,
                  options.ExportAccessReview.c_str());
      return 0;
    }
    demo::ReadSharedRows(*storage);
    demo::DemoApplication application(std::move(storage));
    web::HttpServerOptions serverOptions;
    serverOptions.Address = options.Address;
    serverOptions.Port = options.Port;
    serverOptions.Hosts = options.Hosts;
    serverOptions.TrustedProxyAddresses = options.TrustedProxies;
    web::HttpServer server(application.Application(), serverOptions);
    std::printf("Listening on http://%s:%u/\n", server.GetAddress().c_str(),
                static_cast<unsigned>(server.GetPort()));
    std::fflush(stdout);
    return web::RunUntilSignalled(server);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "iwsec_demo: %s\n", e.what());
    return 1;
  }
}
