// A store to try the editors on: the store's default layout with a few users, groups and
// permissions, put into the database of a connection on the designed form, so that the
// permissions dialog has something to show. The users have no password.
#pragma once

#include "platform/db/Connection.h"

namespace designer {

// Creates the default layout with the sample rows on `connection` when its database has none of
// the store's tables, in one transaction; returns false, changing nothing, when it has them.
bool CreateSampleStore(db::TConnection& connection);

}  // namespace designer
