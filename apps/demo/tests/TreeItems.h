// Finding a tree's item by its key, for the tests that click the demo's trees.
#pragma once

#include <string>

#include "platform/web/TreeView.h"

namespace demo::testing {

// The index of the item whose key is `key` under a parent whose key is `parent` (none: a root);
// -1, with a failure added, when there is none.
int ItemIndex(const web::TIWTreeView& tree, const std::string& key, const std::string& parent = {});

}  // namespace demo::testing
