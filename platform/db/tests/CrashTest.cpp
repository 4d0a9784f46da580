// Crash safety: a child process posts rows in a loop and is killed at random moments. After
// every kill each row whose post had returned is in the database, whole, and the file is sound.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

// A payload of a few pages whose every byte follows from the row's number, so that a torn row
// shows.
std::string PayloadFor(int64_t seq) {
  std::string payload(1000 + static_cast<size_t>(seq % 7) * 1500, ' ');
  for (size_t i = 0; i < payload.size(); ++i) {
    payload[i] = static_cast<char>('a' + (seq * 31 + static_cast<int64_t>(i)) % 26);
  }
  return payload;
}

// The child: appends row after row and reports each number once its post has returned.
[[noreturn]] void PostUntilKilled(const std::string& path, int reportFd) {
  TSQLiteConnection connection(nullptr);
  connection.SetDatabaseName(path);
  TSQLiteTable table(nullptr);
  table.SetConnection(&connection);
  table.SetTableName("Log");
  table.Open();
  for (int64_t seq = table.GetRecordCount() + 1;; ++seq) {
    table.Append();
    table.FieldByName("Seq")->SetAsInteger(seq);
    table.FieldByName("Payload")->SetAsString(PayloadFor(seq));
    table.Post();
    if (write(reportFd, &seq, sizeof seq) != sizeof seq) {
      _exit(2);
    }
  }
}

int64_t LastReported(int readFd) {
  int64_t last = 0;
  int64_t seq = 0;
  while (read(readFd, &seq, sizeof seq) == sizeof seq) {
    last = seq;
  }
  return last;
}

TEST(CrashSafety, KilledWritersLoseNoReturnedPost) {
  TempDir dir;
  const std::string path = dir.File("crash.db");
  {
    TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(path);
    connection.ExecSQL("CREATE TABLE Log (Seq INTEGER NOT NULL, Payload TEXT NOT NULL)");
  }
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pause(20, 160);
  int64_t reported = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      PostUntilKilled(path, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    const int64_t last = LastReported(fds[0]);
    close(fds[0]);
    reported = std::max(reported, last);

    const std::vector<std::string> rows = Query(path, "SELECT Seq, Payload FROM Log ORDER BY Seq");
    // Every returned post is there; at most the one in flight when killed is there besides.
    ASSERT_GE(static_cast<int64_t>(rows.size()), reported);
    ASSERT_LE(static_cast<int64_t>(rows.size()), reported + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto seq = static_cast<int64_t>(i) + 1;
      ASSERT_EQ(rows[i], std::to_string(seq) + "|" + PayloadFor(seq)) << "row " << seq;
    }
    reported = static_cast<int64_t>(rows.size());
    ASSERT_EQ(IntegrityCheck(path), "ok");
  }
  EXPECT_GT(reported, 20) << "the writers posted too little to show anything";
}

}  // namespace
}  // namespace db::testing
