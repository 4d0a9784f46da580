// The test database: created through the server's own database, dropped the same way.
#include "platform/db/testing/PgDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace db::testing {

namespace {

const char* PgServer() {
  return std::getenv("IWSEC_PG");
}

// A connection to the server's own database, for creating and dropping the test's.
void ConfigureServer(TPgConnection& connection) {
  connection.SetConnectionString(PgServer());
  if (const char* passFile = std::getenv("IWSEC_PG_PASSFILE")) {
    connection.SetPasswordFile(passFile);
  }
}

}  // namespace

bool PgDatabase::Available() {
  return PgServer() != nullptr;
}

PgDatabase::PgDatabase() {
  if (!Available()) {
    return;
  }
  static std::atomic<int> counter{0};
  FName = "test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  TPgConnection server(nullptr);
  ConfigureServer(server);
  server.ExecSQL("CREATE DATABASE " + QuoteIdentifier(FName));
}

PgDatabase::~PgDatabase() {
  if (FName.empty()) {
    return;
  }
  try {
    TPgConnection server(nullptr);
    ConfigureServer(server);
    server.ExecSQL("DROP DATABASE IF EXISTS " + QuoteIdentifier(FName) + " WITH (FORCE)");
  } catch (const EDatabaseError&) {
    // The throwaway cluster goes at the end of the run anyway.
  }
}

std::string PgDatabase::ConnectionString() const {
  // The later dbname wins.
  return std::string(PgServer()) + " dbname=" + FName;
}

void PgDatabase::Configure(TPgConnection& connection) const {
  ConfigureServer(connection);
  connection.SetConnectionString(ConnectionString());
}

}  // namespace db::testing
