// The store's default layout: six tables whose column names are the bindaries' defaults, so that
// a security manager bound to them needs no further settings.
//
//   users        username TEXT UNIQUE NOT NULL, full_name TEXT, password TEXT (Argon2id strings),
//                access_count INTEGER, created_date DATE, created_time TIME, enabled BOOLEAN,
//                last_access DATE, last_access_time TIME
//   user_grants  username TEXT NOT NULL → users, permission TEXT NOT NULL → permissions,
//                UNIQUE (username, permission)
//   groups       name TEXT UNIQUE NOT NULL, description TEXT
//   group_grants "group" TEXT NOT NULL → groups, permission TEXT NOT NULL → permissions,
//                UNIQUE ("group", permission)
//   memberships  username TEXT NOT NULL → users, "group" TEXT NOT NULL → groups,
//                UNIQUE (username, "group")
//   permissions  name TEXT UNIQUE NOT NULL, item TEXT, action INTEGER, form_name TEXT
//
// Grants and memberships belong to their owners: each arrow is a foreign key on the owner's name
// with ON DELETE CASCADE and ON UPDATE CASCADE, so removing a user, group or permission removes
// the rows that name it in the same transaction, and renaming one carries them to the new name.
// A name created again later inherits nothing. Each unique constraint's index serves the look-ups
// by user and by group; the layout adds indexes on user_grants(permission),
// group_grants(permission) and memberships("group"), which the cascades and the look-ups by
// permission and by group need.
//
// On PostgreSQL each table also has the row identity its data sets know records by, "id" bigint
// GENERATED ALWAYS AS IDENTITY (SQLite's tables have their rowid). The in-memory layout has the
// same tables and columns without the foreign keys.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/SecurityManager.h"
#include "platform/db/Connection.h"

namespace core {

// What CreateDefaultStore found and did.
struct TDefaultStoreReport {
  // None of the six tables was there: they were made, and the host's filling ran.
  bool Created = false;
  // The grants and memberships of an older layout, without foreign keys, were rebuilt with them.
  bool Upgraded = false;
  // Rows of those that named a user, group or permission that no longer existed, left out.
  int64_t DroppedRows = 0;
};

// Brings the store on `connection` to the default layout. A store without any of the six tables
// gets them, and `fillNewStore` (when given) runs in the same transaction, for the host's own
// tables and first rows: should it raise, nothing is left of the layout either, so a later call
// finds the store new again. A store of the older layout is upgraded in place, in one
// transaction of its own: grants and memberships are rebuilt with their foreign keys, keeping
// their rows but those naming what no longer exists (counted in the report). Missing tables and
// indexes are added. Each step takes the store's write lock (TConnection::LockSchema: on SQLite
// waiting up to the connection's busy timeout for another connection, perhaps another process,
// doing the same; on PostgreSQL an advisory lock) and looks at the
// store again once it holds it, so concurrent starts create and upgrade a store once.
TDefaultStoreReport CreateDefaultStore(db::TConnection& connection,
                                       const std::function<void()>& fillNewStore = {});

// The default layout's table of each of the manager's six bindaries, as TSqlCommittedStore
// takes them.
std::map<const TzylBindary*, std::string> DefaultTableNames(TzylSecurityManager& manager);

// Creates, owned by `owner`, a data set and a data source per table on `connection` and binds the
// manager's six bindaries to them. The data sets stay closed until used. The manager gets a
// committed store that asks `connection` itself.
void BindDefaultStore(TzylSecurityManager& manager, db::TConnection& connection,
                      rtl::TComponent& owner);

// The same layout in memory, empty: for tests and small hosts.
void BindMemoryStore(TzylSecurityManager& manager, rtl::TComponent& owner);

}  // namespace core

#pragma GCC visibility pop
