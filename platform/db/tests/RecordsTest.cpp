// Row sets against a plain ordered map: batches of random inserts, updates and deletes of every
// size, applied version after version, with two indexes kept along. Every version must keep
// showing its own rows while newer ones are made from it, since other data sets may show it.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/db/Records.h"
#include "platform/rtl/Strings.h"

namespace db::detail {
namespace {

using rtl::Variant;

// The model: storage key to (number, name).
using Model = std::map<int64_t, std::pair<int64_t, std::string>>;

const KeySpec kByName{{1}, false};
const KeySpec kByNumberAndNameAnyCase{{0, 1}, true};

std::string KeyOf(const std::vector<std::pair<TFieldType, Variant>>& parts, bool caseInsensitive) {
  std::string key;
  for (const auto& [type, value] : parts) {
    AppendKeyPart(key, type, value, KeySpec{{}, caseInsensitive});
  }
  return key;
}

// The storage key of the first row, in key order, for which `matches` holds; 0 when none.
template <class F>
int64_t FirstIn(const Model& model, F matches) {
  for (const auto& [key, row] : model) {
    if (matches(row)) {
      return key;
    }
  }
  return 0;
}

void ExpectSame(const RowSet& set, const Model& model, std::mt19937& random) {
  ASSERT_EQ(set.Count(), model.size());
  size_t position = 0;
  for (const auto& [key, row] : model) {
    const Row& shown = set.At(position);
    ASSERT_EQ(shown.Data.StorageKey, key) << "at " << position;
    ASSERT_EQ(shown.Data.Values[0], Variant(row.first));
    ASSERT_EQ(shown.Data.Values[1], Variant(row.second));
    ++position;
  }
  std::uniform_int_distribution<int64_t> anyKey(0, 5100);
  for (int i = 0; i < 20; ++i) {
    const int64_t key = anyKey(random);
    EXPECT_EQ(set.LowerBound(key),
              static_cast<size_t>(std::distance(model.begin(), model.lower_bound(key))));
    EXPECT_EQ(set.Find(key) != nullptr, model.count(key) == 1);
  }
  const KeyIndex* byName = set.Index(kByName);
  const KeyIndex* byBoth = set.Index(kByNumberAndNameAnyCase);
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byBoth, nullptr);
  for (int n = 0; n < 12; ++n) {
    const std::string name = 'n' + std::to_string(n);
    const Row* found = byName->Find(KeyOf({{TFieldType::ftString, name}}, false));
    EXPECT_EQ(found == nullptr ? 0 : found->Data.StorageKey,
              FirstIn(model, [&](const auto& row) { return row.second == name; }))
        << name;
    const int64_t number = n % 3;
    const Row* both = byBoth->Find(KeyOf(
        {{TFieldType::ftInteger, number}, {TFieldType::ftString, rtl::UpperCase(name)}}, true));
    EXPECT_EQ(
        both == nullptr ? 0 : both->Data.StorageKey,
        FirstIn(model, [&](const auto& row) { return row.first == number && row.second == name; }))
        << name << " with " << number;
  }
}

TEST(RowSets, FollowAPlainMapThroughEveryKindOfChange) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const std::vector<TFieldType> types = {TFieldType::ftInteger, TFieldType::ftString};
  RowSetPtr set =
      RowSet::Make(types, {}, 0)->WithIndex(kByName)->WithIndex(kByNumberAndNameAnyCase);
  Model model;
  std::vector<std::pair<RowSetPtr, Model>> kept;
  const size_t batchSizes[] = {1, 1, 2, 5, 40, 300, 3000};
  std::uniform_int_distribution<size_t> pickBatch(0, std::size(batchSizes) - 1);
  std::uniform_int_distribution<int64_t> anyKey(1, 5000);
  std::uniform_int_distribution<int> anyName(0, 11);
  std::uniform_int_distribution<int> anyNumber(0, 2);
  std::bernoulli_distribution removes(0.3);
  for (uint64_t version = 1; version <= 150; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    std::vector<RowChange> changes;
    for (size_t i = batchSizes[pickBatch(random)]; i > 0; --i) {
      // Deletes aim at keys that exist; the rest insert or update anywhere.
      const bool remove = removes(random) && !model.empty();
      const int64_t key =
          remove
              ? std::next(model.begin(), static_cast<std::ptrdiff_t>(anyKey(random) % model.size()))
                    ->first
              : anyKey(random);
      if (remove) {
        model.erase(key);
        changes.push_back({key, nullptr});
        continue;
      }
      const int64_t number = anyNumber(random);
      const std::string name = 'n' + std::to_string(anyName(random));
      model[key] = {number, name};
      changes.push_back(
          {key, std::make_shared<const Row>(Row{TRecordData{{number, name}, key}, version})});
    }
    set = set->With(std::move(changes), version);
    EXPECT_EQ(set->Version(), version);
    ExpectSame(*set, model, random);
    if (version % 25 == 0) {
      kept.emplace_back(set, model);
    }
  }
  for (const auto& [older, itsModel] : kept) {
    SCOPED_TRACE("kept version " + std::to_string(older->Version()));
    ExpectSame(*older, itsModel, random);
  }
}

TEST(RowSets, AnIndexAddedLaterFindsWhatWasThere) {
  std::vector<RowPtr> rows;
  for (int64_t key = 1; key <= 1000; ++key) {
    rows.push_back(std::make_shared<const Row>(
        Row{TRecordData{{key % 7, "name" + std::to_string(key % 10)}, key * 2}, 0}));
  }
  const RowSetPtr set = RowSet::Make({TFieldType::ftInteger, TFieldType::ftString}, rows, 4);
  EXPECT_EQ(set->Index(kByName), nullptr);
  const RowSetPtr indexed = set->WithIndex(kByName);
  EXPECT_EQ(set->Index(kByName), nullptr) << "the version it came from is unchanged";
  EXPECT_EQ(indexed->Version(), 4);
  EXPECT_EQ(&indexed->At(10), &set->At(10)) << "the rows are shared";
  const Row* found = indexed->Index(kByName)->Find(KeyOf({{TFieldType::ftString, "name3"}}, false));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Data.StorageKey, 6);
  EXPECT_EQ(indexed->Index(kByName)->Find(KeyOf({{TFieldType::ftString, "NAME3"}}, false)),
            nullptr);
}

}  // namespace
}  // namespace db::detail
