// The kinds of store as a list of types for typed tests, named after the kinds.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/testing/TestStores.h"

namespace core::testing {

using StoreKinds = ::testing::Types<MemoryStore, SQLiteStore, PgStore>;

struct StoreKindNames {
  template <class T>
  static std::string GetName(int) {
    return T::Name;
  }
};

}  // namespace core::testing
