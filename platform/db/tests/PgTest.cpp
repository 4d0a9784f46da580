// What PostgreSQL adds to the data-set suite: connection strings that must not hold a password,
// a server that cannot be reached, other connections' commits seen through their announcements,
// readers the journal cannot bring up to date, refused concurrent writes, injected faults, a
// server connection that is lost, and the rows that the connections of one store share.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <thread>

#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

using rtl::Variant;

class PgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgKind::Available()) {
      GTEST_SKIP() << "no PostgreSQL server: IWSEC_PG is not set";
    }
    Kind.Database().Configure(Other);
    Data.Open();
    AddPeople(Data, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    Data.Locate("Name", "bob");
  }
  // The stored names in identity order, read by another connection.
  std::string Stored() {
    std::string names;
    for (const auto& row : Other.Query("SELECT \"Name\" FROM \"People\" ORDER BY row_id")) {
      names.append(names.empty() ? "" : " ").append(row[0].AsString());
    }
    return names;
  }
  std::string Shown() {
    std::string names;
    for (const std::string& name : Names(Data)) {
      names += (names.empty() ? "" : " ") + name;
    }
    return names;
  }
  void Rename(const char* from, const char* name) {
    EXPECT_TRUE(Data.Locate("Name", from));
    Data.Edit();
    Data.FieldByName("Name")->SetAsString(name);
    Data.Post();
  }

  PgKind Kind;
  TDataSet& Data = Kind.DataSet();
  TPgConnection& Connection = Kind.Connection();
  TPgConnection Other{nullptr};
};

TEST(PgConnectionStrings, APasswordInTheStringIsRefusedWithoutBeingShown) {
  const char* const withPassword[] = {"host=db.example user=app password=s3cret-word",
                                      "postgresql://app:s3cret-word@db.example/security"};
  for (const char* text : withPassword) {
    SCOPED_TRACE(text);
    TPgConnection connection(nullptr);
    const std::string error = ErrorOf([&] { connection.SetConnectionString(text); });
    EXPECT_NE(error.find("password file"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cret-word"), std::string::npos) << error;
    EXPECT_EQ(connection.GetConnectionString(), "");
  }
  TPgConnection connection(nullptr);
  EXPECT_NE(
      ErrorOf([&] { connection.SetConnectionString("host='unterminated"); }).find("cannot be read"),
      std::string::npos);
}

TEST(PgConnectionStrings, AServerThatCannotBeReachedIsNamedWithTheReason) {
  TPgConnection connection(nullptr);
  connection.SetConnectionString("host=/nonexistent/iwsec-socket-dir port=5999 user=app");
  const std::string error = ErrorOf([&] { connection.Open(); });
  EXPECT_NE(error.find("Cannot connect to the database server at /nonexistent/iwsec-socket-dir"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_FALSE(connection.GetConnected());
}

TEST_F(PgTest, OtherConnectionsCommitsShowAtTheNextCheck) {
  const uint64_t before = Data.GetStorageVersion();
  Other.ExecSQL(
      "DELETE FROM \"People\" WHERE \"Name\" = 'ann'; UPDATE \"People\" SET \"Name\" = 'cy' "
      "WHERE \"Name\" = 'cid'; INSERT INTO \"People\" (\"Id\", \"Name\") VALUES (4, 'dan')");
  ASSERT_TRUE(Connection.AwaitAnnouncement(60000));
  EXPECT_EQ(Data.GetRecordCount(), 3) << "nothing catches up before a check";
  Connection.CatchUp();
  EXPECT_EQ(Data.FieldByName("Name")->GetAsString(), "bob") << "the cursor follows its record";
  EXPECT_EQ(Shown(), "bob cy dan");
  EXPECT_NE(Data.GetStorageVersion(), before);
  const uint64_t now = Data.GetStorageVersion();
  Data.Refresh();
  EXPECT_EQ(Data.GetStorageVersion(), now) << "nothing changed since";
}

// Commits on the other connection that the journal cannot bring the data set up to, made after a
// change behind the journal's back: the data set reads the whole table and shows that one too.
TEST_F(PgTest, ReadersTheJournalCannotBringUpToDateReadTheTableAnew) {
  struct Case {
    const char* title;
    std::string sql;
    const char* shown;
  };
  const Case cases[] = {
      {"a truncate", "TRUNCATE \"People\"", ""},
      // Few rows, but more entries than the window keeps, each update its own transaction.
      {"entries beyond the window",
       "DO $$ BEGIN FOR i IN 1.." + std::to_string(TPgConnection::kJournalWindow + 1) +
           " LOOP UPDATE \"People\" SET \"Active\" = i % 2 = 0 WHERE \"Name\" = 'cid'; "
           "COMMIT; END LOOP; END $$",
       "ann unseen cid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PgKind kind;
    kind.DataSet().Open();
    AddPeople(kind.DataSet(), {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    TPgConnection other(nullptr);
    kind.Database().Configure(other);
    ChangeBehindTheJournal(other,
                           "UPDATE \"People\" SET \"Name\" = 'unseen' WHERE \"Name\" = 'bob'");
    other.ExecSQL(c.sql);
    ASSERT_TRUE(kind.Connection().AwaitAnnouncement(60000));
    kind.DataSet().Refresh();
    std::string shown;
    for (const std::string& name : Names(kind.DataSet())) {
      shown += (shown.empty() ? "" : " ") + name;
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(PgTest, AfterAReconnectTheTableIsReadAnewAndAnnouncementsArriveAgain) {
  const Variant pid = Connection.Query("SELECT pg_backend_pid()").at(0).at(0);
  Other.ExecSQL("SELECT pg_terminate_backend(?1::int, 60000)", {pid});
  // Made while this connection is away: its announcement reaches nobody.
  ChangeBehindTheJournal(Other, "UPDATE \"People\" SET \"Name\" = 'unseen' WHERE \"Name\" = 'ann'");
  Other.ExecSQL("INSERT INTO \"People\" (\"Id\", \"Name\") VALUES (4, 'dan')");
  Data.Refresh();
  EXPECT_EQ(Data.FieldByName("Name")->GetAsString(), "bob") << "the cursor follows its record";
  EXPECT_EQ(Shown(), "unseen bob cid dan") << "read in full";
  Other.ExecSQL("DELETE FROM \"People\" WHERE \"Name\" = 'cid'");
  ASSERT_TRUE(Connection.AwaitAnnouncement(60000)) << "listening again";
  Data.Refresh();
  EXPECT_EQ(Shown(), "unseen bob dan");
}

TEST_F(PgTest, AConcurrentChangeRefusesThePostAndKeepsBoth) {
  Data.Edit();
  Data.FieldByName("Name")->SetAsString("bea");
  Other.ExecSQL("UPDATE \"People\" SET \"Name\" = ?1 WHERE \"Name\" = ?2", {"bo", "bob"});
  EXPECT_EQ(ErrorOf([&] { Data.Post(); }), kRecordChanged);
  EXPECT_EQ(Data.GetState(), TDataSetState::dsEdit);
  EXPECT_EQ(Stored(), "ann bo cid");
  Data.Cancel();
  Data.Refresh();
  EXPECT_EQ(Shown(), "ann bo cid");
}

TEST_F(PgTest, AnInjectedFaultChangesNothingAndTheNextTrySucceeds) {
  // Every call of the post fails once in turn; then the post runs with no fault left to fire.
  for (int call = 1;; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    Connection.FailNthCall(call);
    const std::string error = ErrorOf([&] { Rename("bob", "bea"); });
    if (!Connection.FaultFired()) {
      EXPECT_EQ(error, "no error");
      Connection.FailNthCall(0);
      break;
    }
    EXPECT_NE(error, "no error");
    EXPECT_EQ(Stored(), "ann bob cid");
    Data.Cancel();
    Connection.FailNthCall(0);
    Data.Refresh();
    EXPECT_EQ(Shown(), "ann bob cid");
  }
  EXPECT_EQ(Stored(), "ann bea cid");
  EXPECT_EQ(Shown(), "ann bea cid");
}

TEST_F(PgTest, ALostConnectionIsMadeAgainOutsideATransactionOnly) {
  const auto dropOurs = [&] {
    const Variant pid = Connection.Query("SELECT pg_backend_pid()").at(0).at(0);
    // Waits (up to 60 s) until the server process is gone, so that its socket is closed.
    Other.ExecSQL("SELECT pg_terminate_backend(?1::int, 60000)", {pid});
  };
  dropOurs();
  Other.ExecSQL("UPDATE \"People\" SET \"Name\" = 'bo' WHERE \"Name\" = 'bob'");
  Data.Refresh();
  EXPECT_EQ(Shown(), "ann bo cid") << "connected again and read anew";

  Connection.StartTransaction();
  dropOurs();
  EXPECT_NE(ErrorOf([&] { Connection.ExecSQL("SELECT 1"); }).find("lost inside a transaction"),
            std::string::npos);
  EXPECT_TRUE(Connection.InTransaction()) << "until the host rolls it back";
  Connection.Rollback();
  EXPECT_FALSE(Connection.InTransaction());
  Data.Refresh();
  Rename("bo", "bea");
  EXPECT_EQ(Stored(), "ann bea cid");
}

// A data set that tells which version of its table's rows it shows.
class TSharingTable : public TPgTable {
 public:
  using TPgTable::TPgTable;
  const detail::RowSet* Rows() const { return ShownRows().get(); }
};

// Two connections of one store, each with a data set over the people (ann, bob, cid), and a
// connection outside the store: another process, say.
class PgStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgKind::Available()) {
      GTEST_SKIP() << "no PostgreSQL server: IWSEC_PG is not set";
    }
    Kind.Database().Configure(Outside);
    Store = std::make_unique<TPgStore>(Kind.Database().ConnectionString());
    for (int i = 0; i < 2; ++i) {
      Connections[i] = std::make_unique<TPgConnection>(nullptr);
      Kind.Database().Configure(*Connections[i]);
      Connections[i]->SetStore(Store.get());
      Tables[i] = std::make_unique<TSharingTable>(nullptr);
      Tables[i]->SetConnection(Connections[i].get());
      Tables[i]->SetTableName("People");
    }
    Tables[0]->Open();
    AddPeople(*Tables[0], {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    Tables[1]->Open();
  }
  void TearDown() override {
    Tables = {};
    Connections = {};
  }
  // The names a data set shows, after its check.
  static std::string Shown(TSharingTable& table) {
    table.Refresh();
    std::string names;
    for (const std::string& name : Names(table)) {
      names += (names.empty() ? "" : " ") + name;
    }
    return names;
  }
  // Whether both data sets show one copy of the rows.
  bool Shared() const { return Tables[0]->Rows() == Tables[1]->Rows(); }
  // Checks the second data set while its connection may make no call to the server.
  std::string ShownWithoutACall() {
    Connections[1]->FailNthCall(1);
    const std::string shown = Shown(*Tables[1]);
    EXPECT_FALSE(Connections[1]->FaultFired()) << "the second data set asked the server";
    Connections[1]->FailNthCall(0);
    return shown;
  }

  PgKind Kind;
  TPgConnection Outside{nullptr};
  std::unique_ptr<TPgStore> Store;
  std::array<std::unique_ptr<TPgConnection>, 2> Connections;
  std::array<std::unique_ptr<TSharingTable>, 2> Tables;
};

TEST_F(PgStoreTest, ConnectionsOfOneStoreShowOneCopyOfTheRows) {
  EXPECT_EQ(Shown(*Tables[1]), "ann bob cid");
  EXPECT_TRUE(Shared());
  EXPECT_EQ(ErrorOf([&] {
              TPgConnection stranger(nullptr);
              stranger.SetConnectionString("dbname=elsewhere");
              stranger.SetStore(Store.get());
            }),
            "The store is of another database: " + Kind.Database().ConnectionString());
}

TEST_F(PgStoreTest, AChangeOutsideTheStoreIsCaughtUpOnceForBoth) {
  const detail::RowSet* before = Tables[0]->Rows();
  Outside.ExecSQL("UPDATE \"People\" SET \"Name\" = 'cy' WHERE \"Name\" = 'cid'");
  ASSERT_TRUE(Connections[0]->AwaitAnnouncement(60000));
  ASSERT_TRUE(Connections[1]->AwaitAnnouncement(60000));
  EXPECT_EQ(Shown(*Tables[0]), "ann bob cy");
  EXPECT_NE(Tables[0]->Rows(), before);
  EXPECT_EQ(ShownWithoutACall(), "ann bob cy") << "caught up by the first";
  EXPECT_TRUE(Shared());
}

TEST_F(PgStoreTest, APostShowsItsOwnRowWithoutReadingTheTableAndReachesTheOther) {
  // Read anew, the table would show this.
  ChangeBehindTheJournal(Outside,
                         "UPDATE \"People\" SET \"Name\" = 'unseen' WHERE \"Name\" = 'ann'");
  ASSERT_TRUE(Tables[0]->Locate("Name", "bob"));
  Tables[0]->Edit();
  Tables[0]->FieldByName("Name")->SetAsString("bea");
  Tables[0]->Post();
  EXPECT_EQ(Shown(*Tables[0]), "ann bea cid");
  EXPECT_EQ(ShownWithoutACall(), "ann bea cid");
  EXPECT_TRUE(Shared());
}

TEST_F(PgStoreTest, AfterAReconnectTheSharedRowsAreReadAnew) {
  const Variant pid = Connections[0]->Query("SELECT pg_backend_pid()").at(0).at(0);
  Outside.ExecSQL("SELECT pg_terminate_backend(?1::int, 60000)", {pid});
  ChangeBehindTheJournal(Outside,
                         "UPDATE \"People\" SET \"Name\" = 'unseen' WHERE \"Name\" = 'ann'");
  EXPECT_EQ(Shown(*Tables[0]), "unseen bob cid");
  EXPECT_EQ(Shown(*Tables[1]), "unseen bob cid");
  EXPECT_TRUE(Shared());
}

TEST_F(PgStoreTest, AHostsUncommittedRowsStayWithItsConnection) {
  for (const bool commits : {false, true}) {
    SCOPED_TRACE(commits ? "committed" : "rolled back");
    const detail::RowSet* before = Tables[1]->Rows();
    Connections[0]->StartTransaction();
    AddPeople(*Tables[0], {{4, "dan"}});
    Connections[0]->ExecSQL("DELETE FROM \"People\" WHERE \"Name\" = 'ann'");
    EXPECT_EQ(ShownWithoutACall(), "ann bob cid");
    TSharingTable opened(nullptr);
    opened.SetConnection(Connections[1].get());
    opened.SetTableName("People");
    opened.Open();
    EXPECT_EQ(Shown(opened), "ann bob cid") << "opened meanwhile";
    EXPECT_EQ(Tables[1]->Rows(), before) << "the shared rows stay as they were";
    if (commits) {
      Connections[0]->Commit();
    } else {
      Connections[0]->Rollback();
    }
    const char* const after = commits ? "bob cid dan" : "ann bob cid";
    EXPECT_EQ(Shown(*Tables[0]), after);
    EXPECT_EQ(ShownWithoutACall(), after) << "caught up by the first";
    EXPECT_TRUE(Shared());
    if (commits) {
      continue;
    }
    EXPECT_EQ(Tables[1]->Rows(), before) << "a rollback leaves the shared rows as they were";
  }
}

TEST_F(PgStoreTest, SessionsOnThreadsOfTheirOwnPostAndCatchUpThroughOneStore) {
  constexpr int kSessions = 4;
  constexpr int kPosts = 10;
  std::vector<std::thread> sessions;
  for (int session = 0; session < kSessions; ++session) {
    sessions.emplace_back([&, session] {
      try {
        TPgConnection connection(nullptr);
        Kind.Database().Configure(connection);
        connection.SetStore(Store.get());
        TSharingTable table(nullptr);
        table.SetConnection(&connection);
        table.SetTableName("People");
        table.Open();
        for (int post = 0; post < kPosts; ++post) {
          AddPeople(table, {{100 * (session + 1) + post, "p"}});
          table.Refresh();
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << "session " << session << ": " << e.what();
      }
    });
  }
  for (std::thread& session : sessions) {
    session.join();
  }
  Tables[0]->Refresh();
  Tables[1]->Refresh();
  EXPECT_EQ(Tables[0]->GetRecordCount(), 3 + kSessions * kPosts);
  EXPECT_TRUE(Shared());
  EXPECT_EQ(Outside.Query("SELECT count(*) FROM \"People\"").at(0).at(0).AsInteger(),
            3 + kSessions * kPosts);
}

}  // namespace
}  // namespace db::testing
