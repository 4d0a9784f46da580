// The committed store's questions as SQL on the manager's tables, every value bound and every
// name quoted.
#include "core/SQLiteCommittedStore.h"

#include "core/SecurityManager.h"
#include "platform/db/SqlStatement.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/DateTime.h"

namespace core {
namespace {

std::string Q(std::string_view name) {
  return db::QuoteIdentifier(name);
}

}  // namespace

const rtl::TClassInfo& TSQLiteCommittedStore::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TSQLiteCommittedStore, rtl::TComponent>("TSQLiteCommittedStore");
  return info;
}

TSQLiteCommittedStore::TSQLiteCommittedStore(TzylSecurityManager& manager,
                                             db::TSQLiteConnection& connection,
                                             std::map<const TzylBindary*, std::string> tables)
    : rtl::TComponent(nullptr), FManager(manager), FTables(std::move(tables)) {
  FConnection = &connection;
}

db::TSQLiteConnection& TSQLiteCommittedStore::Connection() const {
  if (FConnection == nullptr) {
    throw rtl::Exception("The security store's connection is gone");
  }
  return *FConnection;
}

std::string TSQLiteCommittedStore::Table(const TzylBindary& bindary) const {
  const auto table = FTables.find(&bindary);
  if (table == FTables.end()) {
    throw rtl::Exception("The security store has no table for this bindary");
  }
  return Q(table->second);
}

bool TSQLiteCommittedStore::HasName(TStoreTable table, const std::string& name) {
  const auto [bindary, column] = NamesOf(FManager, table);
  db::SqlStatement query(Connection(),
                         "SELECT 1 FROM " + Table(*bindary) + " WHERE " + Q(column) + " = ?1");
  query.Bind(1, name);
  return query.Step();
}

std::optional<TStoredUser> TSQLiteCommittedStore::FindUser(const std::string& name) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  const std::string& enabled = users.GetEnabledField();
  const std::string& fullName = users.GetFullNameField();
  // NULL stands in for a column the layout does not have, so that each keeps its place.
  const auto column = [](const std::string& field) { return field.empty() ? "NULL" : Q(field); };
  // Kept: a host's session check asks this at the start of every request.
  db::SqlStatement query(Connection(),
                         "SELECT " + Q(users.GetPasswordField()) + ", " + column(enabled) + ", " +
                             column(fullName) + " FROM " + Table(users) + " WHERE " +
                             Q(users.GetUserNameField()) + " = ?1",
                         db::TPreparation::Kept);
  query.Bind(1, name);
  if (!query.Step()) {
    return std::nullopt;
  }
  return TStoredUser{query.ColumnText(0), enabled.empty() || IsEnabledValue(query.Column(1)),
                     query.ColumnText(2)};
}

bool TSQLiteCommittedStore::UpdateUser(const std::string& name, const std::string& assignments,
                                       const std::vector<rtl::Variant>& values) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  db::SqlStatement update(Connection(), "UPDATE " + Table(users) + " SET " + assignments +
                                            " WHERE " + Q(users.GetUserNameField()) +
                                            " = ?1 RETURNING 1");
  update.Bind(1, name);
  for (size_t i = 0; i < values.size(); ++i) {
    update.Bind(static_cast<int>(i) + 2, values[i]);
  }
  const bool found = update.Step();
  while (update.Step()) {
  }
  return found;
}

bool TSQLiteCommittedStore::RecordSignIn(const std::string& name, const std::string& renewedHash) {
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

bool TSQLiteCommittedStore::StorePasswordHash(const std::string& name, const std::string& hash) {
  return UpdateUser(name, Q(FManager.GetUserBindary()->GetPasswordField()) + " = ?2", {hash});
}

std::vector<std::string> TSQLiteCommittedStore::PermissionsOf(const std::string& user) {
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  TzylGroupAccessBindary& groupGrants = *FManager.GetGroupBindary()->GetGroupPermissions();
  // Both halves search an index on the user name; the second then the group grants' on the group.
  db::SqlStatement query(
      Connection(),
      "SELECT " + Q(grants.GetPermissionField()) + " FROM " + Table(grants) + " WHERE " +
          Q(grants.GetUserNameField()) + " = ?1 UNION SELECT g." +
          Q(groupGrants.GetPermissionField()) + " FROM " + Table(members) + " AS m JOIN " +
          Table(groupGrants) + " AS g ON g." + Q(groupGrants.GetGroupNameField()) + " = m." +
          Q(members.GetGroupNameField()) + " WHERE m." + Q(members.GetUserNameField()) + " = ?1");
  query.Bind(1, user);
  std::vector<std::string> permissions;
  while (query.Step()) {
    permissions.push_back(query.ColumnText(0));
  }
  return permissions;
}

std::optional<uint64_t> TSQLiteCommittedStore::GrantsVersion() {
  db::TSQLiteConnection& connection = Connection();
  db::TSQLiteStore& store = connection.Store();
  // Each table's version only grows, so their sum changes whenever one of them does.
  uint64_t version = 0;
  for (const TzylBindary* grants : GrantTablesOf(FManager)) {
    version += store.TableVersion(connection, FTables.at(grants));
  }
  return version;
}

}  // namespace core
