// The access review as a CSV file, written from the command line (--export-access-review) or
// answered as a download by the Access Review page; each export is a line of the audit trail.
#pragma once

#include <cstddef>
#include <string>

#include "apps/demo/Storage.h"
#include "core/CommittedStore.h"

namespace demo {

inline constexpr const char* kReviewOpened = "Access review opened";
inline constexpr const char* kReviewExported = "Access review exported";

// The name of the operating-system user running this process, as the audit trail names who
// exported from the command line; "uid N" when the system has no name for it.
std::string OperatingSystemUser();

// Writes the review of `store` to `file` as it is computed, and records the
// export in the audit trail as done by `by`. Returns the lines written after the header. Raises
// DemoError when the file cannot be written.
size_t ExportAccessReview(DemoStorage& store, const std::string& file, const std::string& by);

}  // namespace demo
