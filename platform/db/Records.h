// The records a data set shows while it is open: the record values a storage reads and writes, and
// the row sets that hold them. A row set is one version of a table, its rows in storage-key order,
// with the key indexes behind exact Locate calls. It never changes once made, so data sets of many
// sessions can show the same one while each keeps only its cursor; a newer version is made from an
// older one and the records that changed, sharing every chunk of rows and every index shard that
// the change did not touch. Only TDataSet and its storages use these.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// A record of a row set. Rows are shared by the versions that hold them unchanged.
struct Row {
  TRecordData Data;
  // The record's identity, what bookmarks hold: kept by newer versions of the record, new for a
  // record stored anew.
  uint64_t Id = 0;
};
using RowPtr = std::shared_ptr<const Row>;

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

class RowSet;
using RowSetPtr = std::shared_ptr<const RowSet>;

// A hash index over the rows of one row set, from the key text of some of their fields. It is
// split into shards by hash, each a sorted array, so that a changed row copies one shard only.
class KeyIndex {
 public:
  // Indexes every row of `rows`.
  KeyIndex(KeySpec spec, const RowSet& rows);

  const KeySpec& Spec() const { return FSpec; }
  std::string RowKey(const Row& row) const;
  // Of the rows with that key other than `except`, the one that comes first in storage order;
  // null when none.
  const Row* Find(const std::string& key, const Row* except = nullptr) const;
  // Whether an index of `count` rows is better built anew than changed shard by shard.
  bool Outgrown(size_t count) const;
  // This index without the `removed` rows and with the `added` ones.
  std::shared_ptr<const KeyIndex> Changed(const std::vector<const Row*>& removed,
                                          const std::vector<const Row*>& added) const;

 private:
  struct Entry {
    uint64_t Hash;
    int64_t Key;  // the row's storage key: equal hashes sort in storage order
    const Row* Target;
  };
  using Shard = std::vector<Entry>;

  KeyIndex() = default;
  Entry EntryOf(const Row& row) const;
  size_t ShardOf(uint64_t hash) const;

  KeySpec FSpec;
  std::vector<TFieldType> FTypes;  // of the key's fields, in key order
  int FShardBits = 0;
  std::vector<std::shared_ptr<const Shard>> FShards;  // null: empty
};

// One record changed: the record with storage key `Key` is now `Stored`, or is gone when that is
// null.
struct RowChange {
  int64_t Key;
  RowPtr Stored;
};

// The rows of one version of a table, in storage-key order, and its indexes.
class RowSet {
 public:
  // `rows` in storage-key order; `types` are the fields' types.
  static RowSetPtr Make(std::vector<TFieldType> types, std::vector<RowPtr> rows, uint64_t version);

  // The storage's number of this version (a storage orders its versions by it).
  uint64_t Version() const { return FVersion; }
  const std::vector<TFieldType>& Types() const { return FTypes; }
  size_t Count() const { return FEnds.empty() ? 0 : FEnds.back(); }
  const Row& At(size_t position) const;
  // The position of the first row whose key is not below `key`; Count() when there is none.
  size_t LowerBound(int64_t key) const;
  // The row with that key, or null.
  const Row* Find(int64_t key) const;
  // Calls `visit` with each row in order until it answers true; gives that row, or null.
  template <class F>
  const Row* FindIf(F&& visit) const {
    for (const auto& chunk : FChunks) {
      for (const RowPtr& row : chunk->Rows) {
        if (visit(*row)) {
          return row.get();
        }
      }
    }
    return nullptr;
  }

  // A newer version: these rows with `changes` applied (in any order; a later change of a key
  // wins), and every index of these rows kept.
  RowSetPtr With(std::vector<RowChange> changes, uint64_t version) const;
  // The index for `spec`, when this version has one.
  const KeyIndex* Index(const KeySpec& spec) const;
  // The same version with an index for `spec` besides those it has.
  RowSetPtr WithIndex(const KeySpec& spec) const;
  // What this version's indexes are for.
  std::vector<KeySpec> IndexSpecs() const;

 private:
  // Rows in key order, with their keys beside them for the binary searches.
  struct Chunk {
    explicit Chunk(std::vector<RowPtr> rows);
    std::vector<RowPtr> Rows;
    std::vector<int64_t> Keys;
  };

  RowSet() = default;
  static std::shared_ptr<RowSet> Build(std::vector<TFieldType> types, std::vector<RowPtr> rows,
                                       uint64_t version);
  void SetChunks(std::vector<std::shared_ptr<const Chunk>> chunks);
  size_t ChunkFor(int64_t key) const;
  RowSetPtr Rebuilt(const std::vector<RowChange>& changes, uint64_t version) const;

  uint64_t FVersion = 0;
  std::vector<TFieldType> FTypes;
  std::vector<std::shared_ptr<const Chunk>> FChunks;  // none empty
  std::vector<size_t> FEnds;                          // rows up to and including each chunk
  std::vector<int64_t> FLastKeys;                     // the last key of each chunk
  std::vector<std::shared_ptr<const KeyIndex>> FIndexes;
};

}  // namespace detail
}  // namespace db

#pragma GCC visibility pop
