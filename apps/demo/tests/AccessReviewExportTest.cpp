// The command line's export of the access review: the file the store's review is written to, and
// the audit trail's line naming who ran it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "apps/demo/AccessReviewExport.h"
#include "apps/demo/Audit.h"
#include "apps/demo/DemoError.h"
#include "apps/demo/DemoStore.h"
#include "apps/demo/tests/TempDir.h"

namespace demo::testing {
namespace {

class Export : public ::testing::Test {
 protected:
  Export() : Setup(PrepareStore(Folder.File("data"), "", "export-test-password")) {}

  TempDir Folder;
  StoreSetup Setup;
  SQLiteStorage Store{Setup.Path};
};

TEST_F(Export, WritesTheSampleStoresReviewAndAuditsWhoRanIt) {
  const std::string file = Folder.File("review.csv");
  const size_t lines = ExportAccessReview(Store, file, "ops-user");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string csv = text.str();
  ASSERT_EQ(csv.rfind("user,full name,enabled,last access,permission,source\r\n", 0), 0u) << csv;
  EXPECT_NE(
      csv.find("\r\nadmin,Administrator,yes,,Security administration,group Administrators\r\n"),
      std::string::npos)
      << csv;
  size_t counted = 0;
  for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
    ++counted;
  }
  EXPECT_EQ(counted, lines + 1);
  const std::vector<AuditEntry> latest = AuditTrail(Store).Latest(1);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].Administrator, "ops-user");
  EXPECT_EQ(latest[0].Action, kReviewExported);
  EXPECT_EQ(latest[0].Name, file);
}

TEST_F(Export, RefusesAFileItCannotWriteAndAuditsNothing) {
  const std::string file = Folder.File("no-such-folder/review.csv");
  try {
    ExportAccessReview(Store, file, "ops-user");
    FAIL() << "wrote " << file;
  } catch (const DemoError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write the access review to " + file);
  }
  EXPECT_TRUE(AuditTrail(Store).Latest(1).empty());
}

}  // namespace
}  // namespace demo::testing
