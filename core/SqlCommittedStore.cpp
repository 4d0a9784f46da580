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

std::string Text(const rtl::Variant& value) {
  return value.IsNull() ? std::string() : value.AsString();
}

// A column of the users table, or NULL in its place when the layout does not have it.
std::string ColumnOrNull(const std::string& field) {
  return field.empty() ? "NULL" : Q(field);
}

// The date and time of day of a last access as stored in two columns; nothing when the date is
// missing or is no date.
std::optional<rtl::TDateTime> StoredDateTime(const std::string& date, const std::string& time) {
  const std::optional<rtl::TDateTime> day = rtl::TryISOToDateTime(date);
  if (!day) {
    return std::nullopt;
  }
  const std::optional<rtl::TDateTime> hour = rtl::TryISOToDateTime(time);
  return rtl::TDateTime(day->Value + (hour ? hour->Value : 0.0));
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
  // Kept: a host's session check asks this at the start of every request.
  const db::TRows rows =
      Connection().Query("SELECT " + Q(users.GetPasswordField()) + ", " + ColumnOrNull(enabled) +
                             ", " + ColumnOrNull(fullName) + " FROM " + Table(users) + " WHERE " +
                             Q(users.GetUserNameField()) + " = ?1",
                         {name}, db::TPreparation::Kept);
  if (rows.empty()) {
    return std::nullopt;
  }
  const std::vector<rtl::Variant>& row = rows.front();
  return TStoredUser{Text(row[0]), enabled.empty() || IsEnabledValue(row[1]), Text(row[2])};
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

TSqlCommittedStore::TGrantSql TSqlCommittedStore::GrantSql() const {
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  TzylGroupAccessBindary& groupGrants = *FManager.GetGroupBindary()->GetGroupPermissions();
  const std::string group = "g." + Q(groupGrants.GetGroupNameField());
  return {" FROM " + Table(grants),
          Q(grants.GetUserNameField()),
          Q(grants.GetPermissionField()),
          " FROM " + Table(members) + " AS m JOIN " + Table(groupGrants) + " AS g ON " + group +
              " = m." + Q(members.GetGroupNameField()),
          "m." + Q(members.GetUserNameField()),
          "g." + Q(groupGrants.GetPermissionField()),
          group};
}

std::vector<std::string> TSqlCommittedStore::PermissionsOf(const std::string& user) {
  const TGrantSql sql = GrantSql();
  // Both halves search an index on the user name; the second then the group grants' on the group.
  const db::TRows rows =
      Connection().Query("SELECT " + sql.OwnPermission + sql.OwnFrom + " WHERE " + sql.OwnUser +
                             " = ?1 UNION SELECT " + sql.GroupPermission + sql.GroupFrom +
                             " WHERE " + sql.MemberUser + " = ?1",
                         {user});
  std::vector<std::string> permissions;
  for (const std::vector<rtl::Variant>& row : rows) {
    permissions.push_back(row[0].AsString());
  }
  return permissions;
}

bool TSqlCommittedStore::Holds(const std::string& user, const std::string& permission) {
  const TGrantSql sql = GrantSql();
  // Each half probes unique indexes: the first the user grants' on (user, permission), the
  // second the memberships' on (user, group) for each group granted the permission. The second
  // runs only when the first found nothing. Kept: a permission check may ask it every time.
  return !Connection()
              .Query("SELECT 1" + sql.OwnFrom + " WHERE " + sql.OwnUser + " = ?1 AND " +
                         sql.OwnPermission + " = ?2 UNION ALL SELECT 1" + sql.GroupFrom +
                         " WHERE " + sql.MemberUser + " = ?1 AND " + sql.GroupPermission +
                         " = ?2 LIMIT 1",
                     {user, permission}, db::TPreparation::Kept)
              .empty();
}

std::optional<uint64_t> TSqlCommittedStore::GrantsVersion() {
  // Where the version is itself a round trip to the server, asking for the one grant costs no
  // more, and a check after a change then needs one round trip instead of two.
  if (Connection().CommittedVersionsAskServer()) {
    return std::nullopt;
  }
  // Each table's version only grows, so their sum changes whenever one of them does. As
  // committed now: a revoke through another machine holds at this machine's next check.
  std::vector<std::string> tables;
  for (const TzylBindary* grants : GrantTablesOf(FManager)) {
    tables.push_back(FTables.at(grants));
  }
  return Connection().CommittedVersions(tables);
}

void TSqlCommittedStore::ForEachAccessPath(TAccessOf of, const std::string& name,
                                           const std::function<void(const TAccessPath&)>& path) {
  if (of == TAccessOf::Everyone) {
    ForEachAccessPathOfEveryone(path);
    return;
  }
  const TGrantSql sql = GrantSql();
  // Each half searches the index on the user or on the permission, the second then the index of
  // the other table on the group. Kept: a review page asks one after the other.
  const bool byUser = of == TAccessOf::User;
  const db::TRows rows = Connection().Query(
      "SELECT " + sql.OwnUser + ", " + sql.OwnPermission + ", ''" + sql.OwnFrom + " WHERE " +
          (byUser ? sql.OwnUser : sql.OwnPermission) + " = ?1 UNION ALL SELECT " + sql.MemberUser +
          ", " + sql.GroupPermission + ", " + sql.Group + sql.GroupFrom + " WHERE " +
          (byUser ? sql.MemberUser : sql.GroupPermission) + " = ?1 ORDER BY 1, 2, 3",
      {name}, db::TPreparation::Kept);
  TAccessPath row;
  for (const std::vector<rtl::Variant>& values : rows) {
    row.User = Text(values[0]);
    row.Permission = Text(values[1]);
    row.Group = Text(values[2]);
    path(row);
  }
}

db::TRows TSqlCommittedStore::PairsInOrder(const TzylBindary& bindary, const std::string& first,
                                           const std::string& second) {
  return Connection().Query("SELECT " + Q(first) + ", " + Q(second) + " FROM " + Table(bindary) +
                            " ORDER BY 1, 2");
}

void TSqlCommittedStore::ForEachAccessPathOfEveryone(
    const std::function<void(const TAccessPath&)>& path) {
  // A join of every membership with its group's grants would have the database sort some
  // 700,000 rows at the bench's L set; each table read in the order of its unique index and
  // merged here costs a fraction of that.
  TzylUserAccessBindary& grants = *FManager.GetUserBindary()->GetUserPermissions();
  TzylGroupMembershipBindary& members = *FManager.GetGroupBindary()->GetGroupMembershipBindary();
  TzylGroupAccessBindary& groupGrants = *FManager.GetGroupBindary()->GetGroupPermissions();
  std::map<std::string, std::vector<std::string>> byGroup;
  for (const std::vector<rtl::Variant>& row : PairsInOrder(
           groupGrants, groupGrants.GetGroupNameField(), groupGrants.GetPermissionField())) {
    byGroup[Text(row[0])].push_back(Text(row[1]));
  }
  const db::TRows own =
      PairsInOrder(grants, grants.GetUserNameField(), grants.GetPermissionField());
  const db::TRows member =
      PairsInOrder(members, members.GetUserNameField(), members.GetGroupNameField());
  const auto reader = [](const db::TRows& rows) {
    return [&rows, next = size_t{0}](std::string& first, std::string& second) mutable {
      if (next == rows.size()) {
        return false;
      }
      first = Text(rows[next][0]);
      second = Text(rows[next++][1]);
      return true;
    };
  };
  MergeAccessPaths(reader(own), reader(member), byGroup, path);
}

void TSqlCommittedStore::ForEachUser(const std::function<void(const TUserActivity&)>& user) {
  TzylUserBindary& users = *FManager.GetUserBindary();
  const std::string& enabled = users.GetEnabledField();
  const std::string name = Q(users.GetUserNameField());
  const db::TRows rows = Connection().Query(
      "SELECT " + name + ", " + ColumnOrNull(users.GetFullNameField()) + ", " +
      ColumnOrNull(enabled) + ", " + ColumnOrNull(users.GetAccessCountField()) + ", " +
      ColumnOrNull(users.GetLastAccessField()) + ", " +
      ColumnOrNull(users.GetLastAccessTimeField()) + " FROM " + Table(users) + " ORDER BY " + name);
  TUserActivity row;
  for (const std::vector<rtl::Variant>& values : rows) {
    row.Name = Text(values[0]);
    row.FullName = Text(values[1]);
    row.Enabled = enabled.empty() || IsEnabledValue(values[2]);
    row.AccessCount = values[3].IsNull() ? 0 : values[3].AsInteger();
    row.LastAccess = StoredDateTime(Text(values[4]), Text(values[5]));
    user(row);
  }
}

}  // namespace core
