// A database of its own on the PostgreSQL server that IWSEC_PG names (a libpq connection string
// without a password; IWSEC_PG_PASSFILE is the password file), dropped at the end of the scope.
// Without IWSEC_PG there is none (Available answers false) and the tests that need one skip; with
// it, a server that cannot be reached fails them. scripts/with-postgres starts such a server.
#pragma once

#include <string>

#include "platform/db/PgConnection.h"

namespace db::testing {

class PgDatabase {
 public:
  // Creates the database when a server is named.
  PgDatabase();
  ~PgDatabase();
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;
  static bool Available();
  // The libpq connection string of this database.
  std::string ConnectionString() const;
  // Points `connection` at this database.
  void Configure(TPgConnection& connection) const;

 private:
  std::string FName;
};

}  // namespace db::testing
