// Who holds what, and why: the effective permissions of a user and the holders of a permission,
// each with where it comes from (a grant to the user itself, the user's groups granted it), and
// the review of every user at once, all computed from the store as committed.
#pragma once
#pragma GCC visibility push(default)

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CommittedStore.h"

namespace core {

// A permission a user holds, or a user holding a permission, and why.
struct THolding {
  std::string Name;                 // the permission, or the user
  bool Own = false;                 // granted to the user itself
  std::vector<std::string> Groups;  // the user's groups granted it, in the order of their names

  friend bool operator==(const THolding&, const THolding&) = default;
};

// The permissions `user` holds, in the order of their names.
std::vector<THolding> EffectivePermissionsOf(TCommittedStore& store, const std::string& user);

// The users holding `permission`, in the order of their names, disabled ones too.
std::vector<THolding> HoldersOf(TCommittedStore& store, const std::string& permission);

// Calls `user` for every user in the order of their names, with its effective permissions (none
// for a user who holds nothing), also for a grant or membership naming a user the users table
// does not have, which then comes with that name alone.
void ForEachUserReview(
    TCommittedStore& store,
    const std::function<void(const TUserActivity&, const std::vector<THolding>&)>& user);

// One CSV cell: in double quotes (a quote inside doubled) when it holds a comma, a quote or a line
// break; and a text a spreadsheet would take for a formula, starting with '=', '+', '-', '@', a
// tab or a carriage return, gets a leading apostrophe so that it is shown, not run.
std::string CsvCell(std::string_view text);

// The header line of the review as CSV.
inline constexpr std::string_view kAccessReviewCsvHeader =
    "user,full name,enabled,last access,permission,source\r\n";

// Writes the whole review as CSV lines ending in CRLF, the header first: one line per user and
// permission and source ("own" for a grant to the user itself, "group NAME" for each group
// granting it), a user who holds nothing once with permission and source empty; enabled as "yes"
// or "no", the last access as "YYYY-MM-DD HH:MM:SS" or empty. `write` gets the text in pieces
// of some tens of kilobytes as the review goes. Returns the number of lines after the header.
size_t WriteAccessReviewCsv(TCommittedStore& store,
                            const std::function<void(std::string_view)>& write);

}  // namespace core

#pragma GCC visibility pop
