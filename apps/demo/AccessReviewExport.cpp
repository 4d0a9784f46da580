// The command line's export: the store library's CSV, written straight to the file.
#include "apps/demo/AccessReviewExport.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>

#include "apps/demo/Audit.h"
#include "apps/demo/DemoError.h"
#include "apps/demo/PooledCommittedStore.h"
#include "core/AccessReview.h"

namespace demo {

std::string OperatingSystemUser() {
  const uid_t uid = geteuid();
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? std::string(entry->pw_name) : "uid " + std::to_string(uid);
}

size_t ExportAccessReview(DemoStorage& store, const std::string& file, const std::string& by) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    throw DemoError("Cannot write the access review to " + file);
  }
  rtl::TComponent owner(nullptr);
  auto* manager = new core::TzylSecurityManager(&owner);
  TPooledCommittedStore committed(*manager, store);
  const size_t lines = core::WriteAccessReviewCsv(committed, [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  });
  out.close();
  if (!out) {
    throw DemoError("Cannot write the access review to " + file);
  }
  AuditTrail(store).Append(by, kReviewExported, file);
  return lines;
}

}  // namespace demo
