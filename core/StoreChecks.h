// The checks the security manager runs on every post to the store's tables, whoever posts (a
// page, an editor, the host): a name that is new or changed must keep the name rules, a user name
// must differ from every other user's under simple case folding, and a group or permission name
// from every other one of its table. Rows stored before stay readable and editable: what a post
// leaves unchanged is not checked. When the store itself refuses a row as a duplicate (another
// session stored the same key first), the refusal becomes a sentence saying what exists already.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace core {

class TzylBindary;
class TzylSecurityManager;

// The checks of one of the store's six tables.
struct TTableChecks {
  TzylBindary& (*Bindary)(TzylSecurityManager& manager);
  // Raises rtl::Exception with the sentence of the first rule that the record being posted to
  // `dataSet` breaks; null for a table whose rows the manager's own operations write.
  void (*CheckPosted)(TzylSecurityManager& manager, db::TDataSet& dataSet);
  // The sentence for the record being posted when its key is stored already ("A user named alice
  // already exists.").
  std::string (*Duplicate)(TzylSecurityManager& manager, const db::TDataSet& dataSet);
};

// The checks of the six tables, in the order of TzylSecurityManager::Bindaries.
const std::vector<TTableChecks>& StoreTableChecks();

// Whether `refusal` is the store's refusal of a row whose unique key another row holds.
bool IsDuplicateRefusal(const db::EDatabaseError& refusal);

}  // namespace core

#pragma GCC visibility pop
