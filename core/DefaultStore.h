// The store's default layout: six tables whose column names are the bindaries' defaults, so that
// a security manager bound to them needs no further settings.
//
//   users        username TEXT UNIQUE NOT NULL, full_name TEXT, password TEXT (Argon2id strings),
//                access_count INTEGER, created_date DATE, created_time TIME, enabled BOOLEAN,
//                last_access DATE, last_access_time TIME
//   user_grants  username TEXT NOT NULL, permission TEXT NOT NULL, UNIQUE (username, permission)
//   groups       name TEXT UNIQUE NOT NULL, description TEXT
//   group_grants "group" TEXT NOT NULL, permission TEXT NOT NULL, UNIQUE ("group", permission)
//   memberships  username TEXT NOT NULL, "group" TEXT NOT NULL, UNIQUE (username, "group")
//   permissions  name TEXT UNIQUE NOT NULL, item TEXT, action INTEGER, form_name TEXT
//
// Grants and memberships refer to users, groups and permissions by name, without foreign keys:
// removing a user leaves its membership rows, as the administration page expects.
#pragma once

#include "core/SecurityManager.h"
#include "platform/db/SQLiteConnection.h"

namespace core {

// Creates the six tables (and nothing else) when they do not exist yet.
void CreateDefaultStore(db::TSQLiteConnection& connection);

// Creates, owned by `owner`, a data set and a data source per table on `connection` and binds the
// manager's six bindaries to them. The data sets stay closed until used.
void BindDefaultStore(TzylSecurityManager& manager, db::TSQLiteConnection& connection,
                      rtl::TComponent& owner);

// The same layout in memory, empty: for tests and small hosts.
void BindMemoryStore(TzylSecurityManager& manager, rtl::TComponent& owner);

}  // namespace core
