// The store gives the paths ordered by user, permission and group, so each holding is a run of
// consecutive paths and the review a single pass beside the ordered users.
#include "core/AccessReview.h"

#include <cstddef>

#include "platform/rtl/DateTime.h"

namespace core {
namespace {

// Adds `path` to `holdings`, to the last holding when it is the same `name`.
void Add(std::vector<THolding>& holdings, const std::string& name, const TAccessPath& path) {
  if (holdings.empty() || holdings.back().Name != name) {
    holdings.push_back(THolding{name, false, {}});
  }
  THolding& holding = holdings.back();
  if (path.Group.empty()) {
    holding.Own = true;
  } else {
    holding.Groups.push_back(path.Group);
  }
}

}  // namespace

std::vector<THolding> EffectivePermissionsOf(TCommittedStore& store, const std::string& user) {
  std::vector<THolding> holdings;
  store.ForEachAccessPath(TAccessOf::User, user,
                          [&](const TAccessPath& path) { Add(holdings, path.Permission, path); });
  return holdings;
}

std::vector<THolding> HoldersOf(TCommittedStore& store, const std::string& permission) {
  std::vector<THolding> holdings;
  store.ForEachAccessPath(TAccessOf::Permission, permission,
                          [&](const TAccessPath& path) { Add(holdings, path.User, path); });
  return holdings;
}

void ForEachUserReview(
    TCommittedStore& store,
    const std::function<void(const TUserActivity&, const std::vector<THolding>&)>& user) {
  std::vector<TUserActivity> users;
  store.ForEachUser([&](const TUserActivity& row) { users.push_back(row); });
  size_t next = 0;
  const std::vector<THolding> none;
  // Reports the users before `name` that hold nothing.
  const auto reportUpTo = [&](const std::string& name) {
    for (; next < users.size() && users[next].Name < name; ++next) {
      user(users[next], none);
    }
  };
  std::vector<THolding> holdings;
  std::string holder;
  const auto reportHolder = [&] {
    reportUpTo(holder);
    if (next < users.size() && users[next].Name == holder) {
      user(users[next++], holdings);
    } else {
      user(TUserActivity{holder, {}, false, 0, {}}, holdings);
    }
    holdings.clear();
  };
  store.ForEachAccessPath(TAccessOf::Everyone, {}, [&](const TAccessPath& path) {
    if (!holdings.empty() && path.User != holder) {
      reportHolder();
    }
    holder = path.User;
    Add(holdings, path.Permission, path);
  });
  if (!holdings.empty()) {
    reportHolder();
  }
  for (; next < users.size(); ++next) {
    user(users[next], none);
  }
}

std::string CsvCell(std::string_view text) {
  std::string cell;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
    cell = "'";
  }
  cell += text;
  if (cell.find_first_of(",\"\r\n") == std::string::npos) {
    return cell;
  }
  std::string quoted = "\"";
  for (const char c : cell) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + '"';
}

namespace {

std::string LastAccessText(const TUserActivity& user) {
  if (!user.LastAccess) {
    return {};
  }
  std::string text = rtl::DateTimeToISO(*user.LastAccess);
  text[10] = ' ';   // as spreadsheets read a date and time
  text.resize(19);  // to the second
  return text;
}

}  // namespace

size_t WriteAccessReviewCsv(TCommittedStore& store,
                            const std::function<void(std::string_view)>& write) {
  constexpr size_t kPiece = 64 * 1024;
  std::string text(kAccessReviewCsvHeader);
  size_t lines = 0;
  const auto line = [&](const std::string& userCells, std::string_view permission,
                        std::string_view source) {
    text += userCells;
    text += CsvCell(permission);
    text += ',';
    text += CsvCell(source);
    text += "\r\n";
    ++lines;
    if (text.size() >= kPiece) {
      write(text);
      text.clear();
    }
  };
  ForEachUserReview(store, [&](const TUserActivity& user, const std::vector<THolding>& holdings) {
    const std::string userCells = CsvCell(user.Name) + ',' + CsvCell(user.FullName) + ',' +
                                  (user.Enabled ? "yes" : "no") + ',' + LastAccessText(user) + ',';
    if (holdings.empty()) {
      line(userCells, {}, {});
    }
    for (const THolding& holding : holdings) {
      if (holding.Own) {
        line(userCells, holding.Name, "own");
      }
      for (const std::string& group : holding.Groups) {
        line(userCells, holding.Name, "group " + group);
      }
    }
  });
  if (!text.empty()) {
    write(text);
  }
  return lines;
}

}  // namespace core
