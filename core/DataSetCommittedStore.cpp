// The committed store's questions answered by walking and locating the bound data sets.
#include "core/DataSetCommittedStore.h"

#include <algorithm>

#include "core/SecurityManager.h"
#include "platform/rtl/DateTime.h"

namespace core {

void TDataSetCommittedStore::OnDataSet(TzylBindary& bindary,
                                       const std::function<void(db::TDataSet&)>& work) {
  db::TDataSet& dataSet = bindary.OpenDataSet();
  if (dataSet.GetState() != db::TDataSetState::dsBrowse) {
    throw rtl::Exception("The SecurityManager's " + FManager.BindaryPath(bindary) +
                         " holds a record being edited or added; post or cancel it first");
  }
  const db::TBookmark place = dataSet.GetBookmark();
  const auto putBack = [&] {
    if (dataSet.BookmarkValid(place)) {
      dataSet.GotoBookmark(place);
    }
  };
  try {
    work(dataSet);
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

void TDataSetCommittedStore::ForEachRow(TzylBindary& bindary, const std::string& column,
                                        const std::string& value,
                                        const std::function<void(db::TDataSet&)>& row) {
  OnDataSet(bindary, [&](db::TDataSet& dataSet) {
    const db::TField* field = dataSet.FieldByName(column);
    for (dataSet.First(); !dataSet.GetEof(); dataSet.Next()) {
      if (field->GetAsString() == value) {
        row(dataSet);
      }
    }
  });
}

bool TDataSetCommittedStore::HasName(TStoreTable table, const std::string& name) {
  const auto [bindary, column] = NamesOf(FManager, table);
  return !bindary->OpenDataSet().Lookup(column, name, column).IsNull();
}

std::optional<TStoredUser> TDataSetCommittedStore::FindUser(const std::string& name) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  std::optional<TStoredUser> user;
  OnDataSet(users, [&](db::TDataSet& dataSet) {
    if (!dataSet.Locate(users.GetUserNameField(), name)) {
      return;
    }
    const std::string& enabled = users.GetEnabledField();
    const db::TField* fullName = dataSet.FindField(users.GetFullNameField());
    user =
        TStoredUser{dataSet.FieldByName(users.GetPasswordField())->GetAsString(),
                    enabled.empty() || IsEnabledValue(dataSet.FieldByName(enabled)->GetAsVariant()),
                    fullName != nullptr ? fullName->GetAsString() : std::string()};
  });
  return user;
}

bool TDataSetCommittedStore::IsEnabledUser(const std::string& name) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  const std::string& enabled = users.GetEnabledField();
  const std::string& userName = users.GetUserNameField();
  const rtl::Variant found =
      users.OpenDataSet().Lookup(userName, name, enabled.empty() ? userName : enabled);
  return enabled.empty() ? !found.IsNull() : IsEnabledValue(found);
}

bool TDataSetCommittedStore::EditUser(const std::string& name,
                                      const std::function<void(db::TDataSet&)>& change) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  bool found = false;
  OnDataSet(users, [&](db::TDataSet& dataSet) {
    found = dataSet.Locate(users.GetUserNameField(), name);
    if (found) {
      FManager.PostOwnChanges(dataSet, [&] { change(dataSet); });
    }
  });
  return found;
}

bool TDataSetCommittedStore::RecordSignIn(const std::string& name, const std::string& renewedHash) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  return EditUser(name, [&](db::TDataSet& dataSet) {
    const auto set = [&dataSet](const std::string& column, auto&& write) {
      if (!column.empty()) {
        write(*dataSet.FieldByName(column));
      }
    };
    set(users.GetAccessCountField(), [](db::TField& f) { f.SetAsInteger(f.GetAsInteger() + 1); });
    set(users.GetLastAccessField(), [](db::TField& f) { f.SetAsDateTime(rtl::Date()); });
    set(users.GetLastAccessTimeField(), [](db::TField& f) { f.SetAsDateTime(rtl::Time()); });
    if (!renewedHash.empty()) {
      dataSet.FieldByName(users.GetPasswordField())->SetAsString(renewedHash);
    }
  });
}

bool TDataSetCommittedStore::StorePasswordHash(const std::string& name, const std::string& hash) {
  const std::string& column = FManager.GetUserBindary()->GetPasswordField();
  return EditUser(name,
                  [&](db::TDataSet& dataSet) { dataSet.FieldByName(column)->SetAsString(hash); });
}

std::vector<std::string> TDataSetCommittedStore::PermissionsOf(const std::string& user) {
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  TzylGroupAccessBindary& groupGrants = *FManager.GetGroupBindary()->GetGroupPermissions();
  std::vector<std::string> permissions;
  const auto add = [&permissions](const std::string& permission) {
    if (std::find(permissions.begin(), permissions.end(), permission) == permissions.end()) {
      permissions.push_back(permission);
    }
  };
  ForEachRow(grants, grants.GetUserNameField(), user, [&](db::TDataSet& dataSet) {
    add(dataSet.FieldByName(grants.GetPermissionField())->GetAsString());
  });
  std::vector<std::string> groups;
  ForEachRow(members, members.GetUserNameField(), user, [&](db::TDataSet& dataSet) {
    groups.push_back(dataSet.FieldByName(members.GetGroupNameField())->GetAsString());
  });
  for (const std::string& group : groups) {
    ForEachRow(groupGrants, groupGrants.GetGroupNameField(), group, [&](db::TDataSet& dataSet) {
      add(dataSet.FieldByName(groupGrants.GetPermissionField())->GetAsString());
    });
  }
  return permissions;
}

std::optional<uint64_t> TDataSetCommittedStore::GrantsVersion() {
  uint64_t version = 0;
  for (TzylBindary* grants : GrantTablesOf(FManager)) {
    db::TDataSet* dataSet = grants->GetDataSet();
    if (dataSet == nullptr) {
      return std::nullopt;
    }
    version += dataSet->GetStorageVersion();  // each only grows
  }
  return version;
}

std::vector<std::pair<std::string, std::string>> TDataSetCommittedStore::SortedPairs(
    TzylBindary& bindary, const std::string& first, const std::string& second) {
  std::vector<std::pair<std::string, std::string>> pairs;
  OnDataSet(bindary, [&](db::TDataSet& dataSet) {
    const db::TField* a = dataSet.FieldByName(first);
    const db::TField* b = dataSet.FieldByName(second);
    for (dataSet.First(); !dataSet.GetEof(); dataSet.Next()) {
      pairs.emplace_back(a->GetAsString(), b->GetAsString());
    }
  });
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

void TDataSetCommittedStore::ForEachAccessPath(
    TAccessOf of, const std::string& name, const std::function<void(const TAccessPath&)>& path) {
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  TzylGroupAccessBindary& groupGrants = *FManager.GetGroupBindary()->GetGroupPermissions();
  std::map<std::string, std::vector<std::string>> byGroup;
  for (auto& [group, permission] : SortedPairs(groupGrants, groupGrants.GetGroupNameField(),
                                               groupGrants.GetPermissionField())) {
    byGroup[group].push_back(std::move(permission));
  }
  const auto reader = [](const std::vector<std::pair<std::string, std::string>>& pairs) {
    return [&pairs, next = size_t{0}](std::string& first, std::string& second) mutable {
      if (next == pairs.size()) {
        return false;
      }
      first = pairs[next].first;
      second = pairs[next++].second;
      return true;
    };
  };
  const auto own = SortedPairs(grants, grants.GetUserNameField(), grants.GetPermissionField());
  const auto member = SortedPairs(members, members.GetUserNameField(), members.GetGroupNameField());
  // A store held in memory is small: every path is made and those asked for are kept.
  MergeAccessPaths(reader(own), reader(member), byGroup, [&](const TAccessPath& row) {
    if (of == TAccessOf::Everyone || (of == TAccessOf::User ? row.User : row.Permission) == name) {
      path(row);
    }
  });
}

void TDataSetCommittedStore::ForEachUser(const std::function<void(const TUserActivity&)>& user) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  std::vector<TUserActivity> rows;
  OnDataSet(users, [&](db::TDataSet& dataSet) {
    const db::TField* name = dataSet.FieldByName(users.GetUserNameField());
    const db::TField* fullName = dataSet.FindField(users.GetFullNameField());
    const db::TField* enabled = dataSet.FindField(users.GetEnabledField());
    const db::TField* count = dataSet.FindField(users.GetAccessCountField());
    const db::TField* date = dataSet.FindField(users.GetLastAccessField());
    const db::TField* time = dataSet.FindField(users.GetLastAccessTimeField());
    for (dataSet.First(); !dataSet.GetEof(); dataSet.Next()) {
      TUserActivity& row = rows.emplace_back();
      row.Name = name->GetAsString();
      row.FullName = fullName != nullptr ? fullName->GetAsString() : std::string();
      row.Enabled = enabled == nullptr || IsEnabledValue(enabled->GetAsVariant());
      row.AccessCount = count != nullptr && !count->IsNull() ? count->GetAsInteger() : 0;
      if (date != nullptr && !date->IsNull()) {
        const double hour = time != nullptr && !time->IsNull() ? time->GetAsDateTime().Value : 0.0;
        row.LastAccess = rtl::TDateTime(date->GetAsDateTime().Value + hour);
      }
    }
  });
  std::sort(rows.begin(), rows.end(),
            [](const TUserActivity& a, const TUserActivity& b) { return a.Name < b.Name; });
  for (const TUserActivity& row : rows) {
    user(row);
  }
}

}  // namespace core
