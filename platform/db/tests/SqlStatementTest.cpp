// One prepared statement serving many rows: Reset between runs starts a query over, forgets the
// previous row's parameters and recovers from a refused row.
#include <gtest/gtest.h>

#include "platform/db/SqlStatement.h"
#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

using rtl::Variant;

class StatementReuse : public ::testing::Test {
 protected:
  StatementReuse() {
    Connection.SetDatabaseName(Path);
    Connection.ExecSQL("CREATE TABLE T (Name TEXT NOT NULL UNIQUE, Note TEXT)");
  }
  std::vector<std::string> Stored() const {
    return Query(Path, "SELECT Name, Note FROM T ORDER BY rowid");
  }
  // Runs `insert` once for a row, then resets it.
  static void InsertRow(SqlStatement& insert, const std::vector<Variant>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
      insert.Bind(static_cast<int>(i) + 1, values[i]);
    }
    EXPECT_FALSE(insert.Step());
    insert.Reset();
  }

  TempDir Dir;
  std::string Path = Dir.File("reuse.db");
  TSQLiteConnection Connection{nullptr};
};

TEST_F(StatementReuse, AnInsertRunsOncePerRowAndForgetsThePreviousRowsValues) {
  SqlStatement insert(Connection, "INSERT INTO T (Name, Note) VALUES (?1, ?2)");
  InsertRow(insert, {"ann", "first"});
  InsertRow(insert, {"bob"});  // ?2 not bound again: Null, not "first"
  InsertRow(insert, {"cid", "third"});
  EXPECT_EQ(Stored(), (std::vector<std::string>{"ann|first", "bob|null", "cid|third"}));
}

TEST_F(StatementReuse, AQueryResetPartWayStartsFromItsFirstRowWithNewParameters) {
  Connection.ExecSQL("INSERT INTO T (Name) VALUES ('ann'), ('bob'), ('cid')");
  SqlStatement query(Connection, "SELECT Name FROM T WHERE Name > ?1 ORDER BY Name");
  query.Bind(1, "a");
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.ColumnText(0), "ann");
  query.Reset();
  query.Bind(1, "ann");
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.ColumnText(0), "bob");
  ASSERT_TRUE(query.Step());
  EXPECT_EQ(query.ColumnText(0), "cid");
  EXPECT_FALSE(query.Step());
}

TEST_F(StatementReuse, ARefusedRowDoesNotStopTheNextOne) {
  SqlStatement insert(Connection, "INSERT INTO T (Name) VALUES (?1)");
  InsertRow(insert, {"ann"});
  insert.Bind(1, "ann");
  EXPECT_EQ(ErrorOf([&] { insert.Step(); }), "UNIQUE constraint failed: T.Name");
  insert.Reset();
  InsertRow(insert, {"bob"});
  EXPECT_EQ(Stored(), (std::vector<std::string>{"ann|null", "bob|null"}));
}

}  // namespace
}  // namespace db::testing
