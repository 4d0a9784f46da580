#include "apps/designer/SampleStore.h"

#include "core/DefaultStore.h"

namespace designer {
namespace {

struct TSampleRows {
  const char* Insert;
  std::vector<std::vector<rtl::Variant>> Rows;
};

// Names and texts are bound, never written into the statements.
const std::vector<TSampleRows>& SampleRows() {
  static const std::vector<TSampleRows> rows = {
      {R"(INSERT INTO "users" ("username", "full_name", "enabled") VALUES (?1, ?2, TRUE))",
       {{"alice", "Alice Archer"}, {"bob", "Bob Baker"}, {"carol", "Carol Clark"}}},
      {R"(INSERT INTO "groups" ("name", "description") VALUES (?1, ?2))",
       {{"Editors", "Write and publish the documents"}, {"Readers", "Read the documents"}}},
      {R"(INSERT INTO "permissions" ("name") VALUES (?1))",
       {{"Edit documents"}, {"Publish documents"}, {"Security administration"}}},
      {R"(INSERT INTO "user_grants" ("username", "permission") VALUES (?1, ?2))",
       {{"alice", "Security administration"}}},
      {R"(INSERT INTO "group_grants" ("group", "permission") VALUES (?1, ?2))",
       {{"Editors", "Edit documents"}, {"Editors", "Publish documents"}}},
      {R"(INSERT INTO "memberships" ("username", "group") VALUES (?1, ?2))",
       {{"bob", "Editors"}, {"carol", "Readers"}}},
  };
  return rows;
}

}  // namespace

bool CreateSampleStore(db::TConnection& connection) {
  return core::CreateDefaultStore(connection,
                                  [&connection] {
                                    for (const TSampleRows& table : SampleRows()) {
                                      for (const std::vector<rtl::Variant>& row : table.Rows) {
                                        connection.ExecSQL(table.Insert, row);
                                      }
                                    }
                                  })
      .Created;
}

}  // namespace designer
