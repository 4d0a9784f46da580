// The records a data set holds while it is open: the record values a storage reads and writes,
// the ordered row list with stable row addresses and current positions, and the key indexes that
// answer Locate without a scan. Only TDataSet and its storages use these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Fields.h"

namespace db {

// One record as a storage reads and writes it: the canonical value of every field, by field
// index, and the storage's own key of the record (the SQLite rowid; a counter in memory).
struct TRecordData {
  std::vector<rtl::Variant> Values;
  int64_t StorageKey = 0;
};

// Maps a text to the text it compares as in a key, so that texts with equal mappings are one key
// (a case folding, say).
using TKeyFold = std::string (*)(std::string_view text);

namespace detail {

// A record of an open data set. Its address is stable while it exists, so that indexes can point
// at it; its position follows inserts and deletes before it.
struct Row {
  TRecordData Data;
  size_t Position = 0;
  uint64_t Id = 0;  // unique within the data set's life, never reused: what bookmarks hold
};

class RowStore {
 public:
  size_t Count() const { return FRows.size(); }
  Row& At(size_t position) const { return *FRows[position]; }
  void Reserve(size_t count) { FRows.reserve(count); }
  // Inserts before `position` (Count() appends) and returns the new row.
  Row& Insert(size_t position, TRecordData data);
  void Erase(size_t position);
  void Clear();
  // The row with that id, or null when it was deleted or belonged to an earlier opening.
  Row* FindById(uint64_t id) const;

 private:
  void Renumber(size_t from);

  std::vector<std::unique_ptr<Row>> FRows;
  // Built on the first bookmark lookup and kept current from then on.
  mutable std::unordered_map<uint64_t, Row*> FById;
  mutable bool FByIdBuilt = false;
  uint64_t FNextId = 1;
};

// The fields a key is made of, whether their text compares without regard to ASCII case, and
// the mapping their text takes before it is compared (none when null).
struct KeySpec {
  std::vector<int> Fields;
  bool CaseInsensitive = false;
  TKeyFold Fold = nullptr;
  friend bool operator==(const KeySpec&, const KeySpec&) = default;
};

// Appends the key text of one canonical value under `spec`: equal values give equal text, Null
// differs from every value, and parts of a multi-field key cannot run into each other.
void AppendKeyPart(std::string& key, TFieldType type, const rtl::Variant& value,
                   const KeySpec& spec);

// A hash index over the rows from the key text of some of their fields.
class KeyIndex {
 public:
  // Indexes every row of `rows`; `types` are the data set's field types.
  KeyIndex(KeySpec spec, const std::vector<TFieldType>& types, const RowStore& rows);

  const KeySpec& Spec() const { return FSpec; }
  std::string RowKey(const Row& row) const;
  void Add(Row& row);
  // Drops `row` under the key of its current values; call before changing them.
  void Remove(const Row& row);
  // Of the rows with that key other than `except`, the one that comes first in the data set; null
  // when none.
  Row* Find(const std::string& key, const Row* except = nullptr) const;

 private:
  KeySpec FSpec;
  std::vector<TFieldType> FTypes;  // of the key's fields, in key order
  std::unordered_map<std::string, std::vector<Row*>> FRows;
};

}  // namespace detail
}  // namespace db
