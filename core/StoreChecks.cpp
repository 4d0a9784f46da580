// The store's checks of posted rows, table by table.
#include "core/StoreChecks.h"

#include "core/NameRules.h"
#include "core/SecurityManager.h"
#include "core/Unicode.h"
#include "platform/db/Connection.h"

namespace core {
namespace {

// Whether the record being posted brings a value for `field` that is not the stored one. A new
// record brings every field, even one left empty.
bool IsNewOrChanged(const db::TDataSet& dataSet, const db::TField& field) {
  return dataSet.GetState() == db::TDataSetState::dsInsert ||
         field.GetAsVariant() != field.GetOldValue();
}

// The posted field of that column when the data set has one and the post brings a value for it.
const db::TField* PostedField(const db::TDataSet& dataSet, const std::string& column) {
  const db::TField* field = column.empty() ? nullptr : dataSet.FindField(column);
  return field != nullptr && IsNewOrChanged(dataSet, *field) ? field : nullptr;
}

std::string NamedExists(const char* noun, const std::string& name) {
  return std::string("A ") + noun + " named " + name + " already exists.";
}

void Refuse(const std::optional<std::string>& problem) {
  if (problem) {
    throw rtl::Exception(*problem);
  }
}

// Checks the name column of a table whose names are unique under `fold` (exactly when null);
// `noun` names a row in the sentence for a name that exists ("A group named staff ...").
void CheckName(db::TDataSet& dataSet, const std::string& column, const char* label,
               const char* noun, db::TKeyFold fold) {
  const db::TField* field = PostedField(dataSet, column);
  if (field == nullptr) {
    return;
  }
  const std::string name = field->GetAsString();
  Refuse(NameProblem(label, name));
  if (const std::optional<std::string> other = dataSet.FindOtherKey(column, name, fold)) {
    throw rtl::Exception(NamedExists(noun, *other));
  }
}

void CheckText(const db::TDataSet& dataSet, const std::string& column, const char* label) {
  if (const db::TField* field = PostedField(dataSet, column)) {
    Refuse(TextProblem(label, field->GetAsString()));
  }
}

std::string Text(const db::TDataSet& dataSet, const std::string& column) {
  const db::TField* field = dataSet.FindField(column);
  return field != nullptr ? field->GetAsString() : std::string();
}

std::string HoldsAlready(const char* holder, const TzylAccessBindary& grants,
                         const std::string& holderColumn, const db::TDataSet& dataSet) {
  return std::string("The ") + holder + " " + Text(dataSet, holderColumn) +
         " already holds the permission " + Text(dataSet, grants.GetPermissionField()) + ".";
}

}  // namespace

const std::vector<TTableChecks>& StoreTableChecks() {
  using M = TzylSecurityManager;
  using DS = const db::TDataSet;
  static const std::vector<TTableChecks> checks = {
      {[](M& m) -> TzylBindary& { return *m.GetUserBindary(); },
       [](M& m, db::TDataSet& d) {
         const TzylUserBindary& users = *m.GetUserBindary();
         CheckName(d, users.GetUserNameField(), "User name", "user", FoldCase);
         CheckText(d, users.GetFullNameField(), "Full name");
       },
       [](M& m, DS& d) {
         return NamedExists("user", Text(d, m.GetUserBindary()->GetUserNameField()));
       }},
      {[](M& m) -> TzylBindary& { return *m.GetUserBindary()->GetUserPermissions(); }, nullptr,
       [](M& m, DS& d) {
         const TzylUserAccessBindary& grants = *m.GetUserBindary()->GetUserPermissions();
         return HoldsAlready("user", grants, grants.GetUserNameField(), d);
       }},
      {[](M& m) -> TzylBindary& { return *m.GetGroupBindary(); },
       [](M& m, db::TDataSet& d) {
         const TzylGroupBindary& groups = *m.GetGroupBindary();
         CheckName(d, groups.GetGroupNameField(), "Group name", "group", nullptr);
         CheckText(d, groups.GetGroupDescriptionField(), "Description");
       },
       [](M& m, DS& d) {
         return NamedExists("group", Text(d, m.GetGroupBindary()->GetGroupNameField()));
       }},
      {[](M& m) -> TzylBindary& { return *m.GetGroupBindary()->GetGroupPermissions(); }, nullptr,
       [](M& m, DS& d) {
         const TzylGroupAccessBindary& grants = *m.GetGroupBindary()->GetGroupPermissions();
         return HoldsAlready("group", grants, grants.GetGroupNameField(), d);
       }},
      {[](M& m) -> TzylBindary& { return *m.GetGroupBindary()->GetGroupMembershipBindary(); },
       nullptr,
       [](M& m, DS& d) {
         const TzylGroupMembershipBindary& members =
             *m.GetGroupBindary()->GetGroupMembershipBindary();
         return "The user " + Text(d, members.GetUserNameField()) +
                " is already a member of the group " + Text(d, members.GetGroupNameField()) + ".";
       }},
      {[](M& m) -> TzylBindary& { return *m.GetPermissionBindary(); },
       [](M& m, db::TDataSet& d) {
         CheckName(d, m.GetPermissionBindary()->GetPermissionField(), "Permission name",
                   "permission", nullptr);
       },
       [](M& m, DS& d) {
         return NamedExists("permission", Text(d, m.GetPermissionBindary()->GetPermissionField()));
       }},
  };
  return checks;
}

bool IsDuplicateRefusal(const db::EDatabaseError& refusal) {
  const auto* sql = dynamic_cast<const db::ESqlError*>(&refusal);
  return sql != nullptr && sql->ViolatesUniqueness();
}

}  // namespace core
