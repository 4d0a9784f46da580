// The committed store's questions as SQL on the manager's tables, every value bound and every
// name quoted.
#include "core/SqlCommittedStore.h"

#include "core/SecurityManager.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/DateTime.h"

namespace core {
namespace {

std::string Q(std::string_view name) {
  return db::QuoteIdentifier(name);
}

}  // namespace

const rtl::TClassInfo& TSqlCommittedStore::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSqlCommittedStore, rtl::TComponent>("TSqlCommittedStore");
  return info;
}

TSqlCommittedStore::TSqlCommittedStore(TzylSecurityManager& manager, db::TConnection& connection,
                                       std::map<const TzylBindary*, std::string> tables)
    : rtl::TComponent(nullptr), FManager(manager), FTables(std::move(tables)) {
  FConnection = &connection;
}

db::TConnection& TSqlCommittedStore::Connection() const {
  if (FConnection == nullptr) {
    throw rtl::Exception("The security store's connection is gone");
  }
  return *FConnection;
}

std::string TSqlCommittedStore::Table(const TzylBindary& bindary) const {
  const auto table = FTables.find(&bindary);
  if (table == FTables.end()) {
    throw rtl::Exception("The security store has no table for this bindary");
  }
  return Q(table->second);
}

bool TSqlCommittedStore::HasName(TStoreTable table, const std::string& name) {
  const auto [bindary, column] = NamesOf(FManager, table);
  return !Connection()
              .Query("SELECT 1 FROM " + Table(*bindary) + " WHERE " + Q(column) + " = ?1", {name})
              .empty();
}

std::optional<TStoredUser> TSqlCommittedStore::FindUser(const std::string& name) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  const std::string& enabled = users.GetEnabledField();
  const std::string& fullName = users.GetFullNameField();
  // NULL stands in for a column the layout does not have, so that each keeps its place.
  const auto column = [](const std::string& field) { return field.empty() ? "NULL" : Q(field); };
  // Kept: a host's session check asks this at the start of every request.
  const db::TRows rows = Connection().Query(
      "SELECT " + Q(users.GetPasswordField()) + ", " + column(enabled) + ", " + column(fullName) +
          " FROM " + Table(users) + " WHERE " + Q(users.GetUserNameField()) + " = ?1",
      {name}, db::TPreparation::Kept);
  if (rows.empty()) {
    return std::nullopt;
  }
  const std::vector<rtl::Variant>& row = rows.front();
  const auto text = [](const rtl::Variant& value) {
    return value.IsNull() ? std::string() : value.AsString();
  };
  return TStoredUser{text(row[0]), enabled.empty() || IsEnabledValue(row[1]), text(row[2])};
}

bool TSqlCommittedStore::UpdateUser(const std::string& name, const std::string& assignments,
                                    const std::vector<rtl::Variant>& values) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  std::vector<rtl::Variant> params{name};
  params.insert(params.end(), values.begin(), values.end());
  return !Connection()
              .Query("UPDATE " + Table(users) + " SET " + assignments + " WHERE " +
                         Q(users.GetUserNameField()) + " = ?1 RETURNING 1",
                     params)
              .empty();
}

bool TSqlCommittedStore::RecordSignIn(const std::string& name, const std::string& renewedHash) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  std::string assignments;
  std::vector<rtl::Variant> values;
  const auto assign = [&](const std::string& column, const rtl::Variant& value) {
    if (!column.empty()) {
      values.push_back(value);
      assignments += (assignments.empty() ? "" : ", ") + Q(column) + " = ?" +
                     std::to_string(values.size() + 1);
    }
  };
  const std::string& count = users.GetAccessCountField();
  if (!count.empty()) {
    assignments = Q(count) + " = COALESCE(" + Q(count) + ", 0) + 1";
  }
  assign(users.GetLastAccessField(), rtl::DateToISO(rtl::Date()));
  assign(users.GetLastAccessTimeField(), rtl::TimeToISO(rtl::Time()));
  if (!renewedHash.empty()) {
    assign(users.GetPasswordField(), renewedHash);
  }
  if (assignments.empty()) {
    return HasName(TStoreTable::Users, name);  // nothing to count in this layout
  }
  return UpdateUser(name, assignments, values);
}

bool TSqlCommittedStore::StorePasswordHash(const std::string& name, const std::string& hash) {
  return UpdateUser(name, Q(FManager.GetUserBindary()->GetPasswordField()) + " = ?2", {hash});
}

std::vector<std::string> TSqlCommittedStore::PermissionsOf(const std::string& user) {
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  TzylGroupAccessBindary& groupGrants = *FManager.GetGroupBindary()->GetGroupPermissions();
  // Both halves search an index on the user name; the second then the group grants' on the group.
  const db::TRows rows = Connection().Query(
      "SELECT " + Q(grants.GetPermissionField()) + " FROM " + Table(grants) + " WHERE " +
          Q(grants.GetUserNameField()) + " = ?1 UNION SELECT g." +
          Q(groupGrants.GetPermissionField()) + " FROM " + Table(members) + " AS m JOIN " +
          Table(groupGrants) + " AS g ON g." + Q(groupGrants.GetGroupNameField()) + " = m." +
          Q(members.GetGroupNameField()) + " WHERE m." + Q(members.GetUserNameField()) + " = ?1",
      {user});
  std::vector<std::string> permissions;
  for (const std::vector<rtl::Variant>& row : rows) {
    permissions.push_back(row[0].AsString());
  }
  return permissions;
}

std::optional<uint64_t> TSqlCommittedStore::GrantsVersion() {
  db::TConnection& connection = Connection();
  // Each table's version only grows, so their sum changes whenever one of them does.
  uint64_t version = 0;
  for (const TzylBindary* grants : GrantTablesOf(FManager)) {
    version += connection.TableVersion(FTables.at(grants));
  }
  return version;
}

}  // namespace core
