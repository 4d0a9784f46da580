// Row sets and their key indexes. Rows live in chunks of about 128, so that a new version copies
// the list of chunks and the few chunks a change touched; an index lives in shards of about 256
// entries, sorted by hash, for the same reason. A change of more than an eighth of the rows builds
// the version anew instead, which is cheaper than patching most chunks.
#include "platform/db/Records.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

#include "platform/rtl/Strings.h"

namespace db::detail {
namespace {

constexpr size_t kChunkRows = 128;
constexpr size_t kChunkMaxRows = 2 * kChunkRows;
constexpr size_t kShardRows = 256;
constexpr int kMaxShardBits = 20;

// Spreads a string hash over all 64 bits, since shards are chosen by the top ones.
uint64_t Mixed(uint64_t hash) {
  hash ^= hash >> 30;
  hash *= 0xbf58476d1ce4e5b9ULL;
  hash ^= hash >> 27;
  hash *= 0x94d049bb133111ebULL;
  return hash ^ (hash >> 31);
}

// The changes in key order, one per key (the last given wins).
std::vector<RowChange> Normalized(std::vector<RowChange> changes) {
  std::stable_sort(changes.begin(), changes.end(),
                   [](const RowChange& a, const RowChange& b) { return a.Key < b.Key; });
  std::vector<RowChange> unique;
  unique.reserve(changes.size());
  for (RowChange& change : changes) {
    if (!unique.empty() && unique.back().Key == change.Key) {
      unique.back() = std::move(change);
    } else {
      unique.push_back(std::move(change));
    }
  }
  return unique;
}

// Appends to `out` the rows of `rows` (in key order) with the sorted changes [begin, end) applied.
void Merge(const std::vector<RowPtr>& rows, std::vector<RowChange>::const_iterator begin,
           std::vector<RowChange>::const_iterator end, std::vector<RowPtr>& out) {
  auto row = rows.begin();
  for (auto change = begin; change != end; ++change) {
    while (row != rows.end() && (*row)->Data.StorageKey < change->Key) {
      out.push_back(*row++);
    }
    if (row != rows.end() && (*row)->Data.StorageKey == change->Key) {
      ++row;
    }
    if (change->Stored != nullptr) {
      out.push_back(change->Stored);
    }
  }
  out.insert(out.end(), row, rows.end());
}

}  // namespace

void AppendKeyPart(std::string& key, TFieldType type, const rtl::Variant& value,
                   const KeySpec& spec) {
  if (value.IsNull()) {
    key += '\0';
    return;
  }
  std::string text;
  if (IsTextType(type)) {
    text = spec.CaseInsensitive ? rtl::UpperCase(value.AsString()) : value.AsString();
    if (spec.Fold != nullptr) {
      text = spec.Fold(text);
    }
  } else {
    // Canonical values of one type compare equal exactly when their text does.
    text = value.AsString();
  }
  // A length prefix keeps ("ab","c") apart from ("a","bc").
  char length[24];
  auto [end, ec] = std::to_chars(length, length + sizeof length, text.size());
  key += '\1';
  key.append(length, end);
  key += ':';
  key += text;
}

// ---------------------------------------------------------------------------------------------
// Key indexes

KeyIndex::KeyIndex(KeySpec spec, const RowSet& rows) : FSpec(std::move(spec)) {
  for (int field : FSpec.Fields) {
    FTypes.push_back(rows.Types()[static_cast<size_t>(field)]);
  }
  while ((size_t{1} << FShardBits) * kShardRows < rows.Count() && FShardBits < kMaxShardBits) {
    ++FShardBits;
  }
  std::vector<Shard> shards(size_t{1} << FShardBits);
  rows.FindIf([&](const Row& row) {
    const Entry entry = EntryOf(row);
    shards[ShardOf(entry.Hash)].push_back(entry);
    return false;
  });
  FShards.reserve(shards.size());
  for (Shard& shard : shards) {
    // Rows came in key order, so equal hashes stay in key order.
    std::stable_sort(shard.begin(), shard.end(),
                     [](const Entry& a, const Entry& b) { return a.Hash < b.Hash; });
    FShards.push_back(shard.empty() ? nullptr : std::make_shared<const Shard>(std::move(shard)));
  }
}

std::string KeyIndex::RowKey(const Row& row) const {
  std::string key;
  for (size_t i = 0; i < FTypes.size(); ++i) {
    AppendKeyPart(key, FTypes[i], row.Data.Values[static_cast<size_t>(FSpec.Fields[i])], FSpec);
  }
  return key;
}

KeyIndex::Entry KeyIndex::EntryOf(const Row& row) const {
  return {Mixed(std::hash<std::string>{}(RowKey(row))), row.Data.StorageKey, &row};
}

size_t KeyIndex::ShardOf(uint64_t hash) const {
  return FShardBits == 0 ? 0 : static_cast<size_t>(hash >> (64 - FShardBits));
}

const Row* KeyIndex::Find(const std::string& key, const Row* except) const {
  const uint64_t hash = Mixed(std::hash<std::string>{}(key));
  const auto& shard = FShards[ShardOf(hash)];
  if (shard == nullptr) {
    return nullptr;
  }
  auto entry = std::lower_bound(shard->begin(), shard->end(), hash,
                                [](const Entry& e, uint64_t h) { return e.Hash < h; });
  for (; entry != shard->end() && entry->Hash == hash; ++entry) {
    if (entry->Target != except && RowKey(*entry->Target) == key) {
      return entry->Target;
    }
  }
  return nullptr;
}

bool KeyIndex::Outgrown(size_t count) const {
  return FShardBits < kMaxShardBits && count > (size_t{4} << FShardBits) * kShardRows;
}

std::shared_ptr<const KeyIndex> KeyIndex::Changed(const std::vector<const Row*>& removed,
                                                  const std::vector<const Row*>& added) const {
  auto index = std::shared_ptr<KeyIndex>(new KeyIndex());
  index->FSpec = FSpec;
  index->FTypes = FTypes;
  index->FShardBits = FShardBits;
  index->FShards = FShards;
  std::map<size_t, Shard> edited;
  auto editable = [&](size_t shard) -> Shard& {
    auto [found, inserted] = edited.try_emplace(shard);
    if (inserted && FShards[shard] != nullptr) {
      found->second = *FShards[shard];
    }
    return found->second;
  };
  const auto before = [](const Entry& a, const Entry& b) {
    return a.Hash != b.Hash ? a.Hash < b.Hash : a.Key < b.Key;
  };
  for (const Row* row : removed) {
    const Entry entry = EntryOf(*row);
    Shard& shard = editable(ShardOf(entry.Hash));
    auto [first, last] = std::equal_range(shard.begin(), shard.end(), entry, before);
    shard.erase(std::remove_if(first, last, [&](const Entry& e) { return e.Target == row; }), last);
  }
  for (const Row* row : added) {
    const Entry entry = EntryOf(*row);
    Shard& shard = editable(ShardOf(entry.Hash));
    shard.insert(std::upper_bound(shard.begin(), shard.end(), entry, before), entry);
  }
  for (auto& [position, shard] : edited) {
    index->FShards[position] =
        shard.empty() ? nullptr : std::make_shared<const Shard>(std::move(shard));
  }
  return index;
}

// ---------------------------------------------------------------------------------------------
// Row sets

RowSetPtr RowSet::Make(std::vector<TFieldType> types, std::vector<RowPtr> rows, uint64_t version) {
  return Build(std::move(types), std::move(rows), version);
}

std::shared_ptr<RowSet> RowSet::Build(std::vector<TFieldType> types, std::vector<RowPtr> rows,
                                      uint64_t version) {
  auto set = std::shared_ptr<RowSet>(new RowSet());
  set->FVersion = version;
  set->FTypes = std::move(types);
  std::vector<std::shared_ptr<const Chunk>> chunks;
  chunks.reserve(rows.size() / kChunkRows + 1);
  for (size_t start = 0; start < rows.size(); start += kChunkRows) {
    const auto end =
        rows.begin() + static_cast<std::ptrdiff_t>(std::min(start + kChunkRows, rows.size()));
    chunks.push_back(std::make_shared<const Chunk>(std::vector<RowPtr>(
        std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(start)),
        std::make_move_iterator(end))));
  }
  set->SetChunks(std::move(chunks));
  return set;
}

RowSet::Chunk::Chunk(std::vector<RowPtr> rows) : Rows(std::move(rows)) {
  Keys.reserve(Rows.size());
  for (const RowPtr& row : Rows) {
    Keys.push_back(row->Data.StorageKey);
  }
}

void RowSet::SetChunks(std::vector<std::shared_ptr<const Chunk>> chunks) {
  FChunks = std::move(chunks);
  FEnds.clear();
  FEnds.reserve(FChunks.size());
  FLastKeys.clear();
  FLastKeys.reserve(FChunks.size());
  size_t count = 0;
  for (const auto& chunk : FChunks) {
    count += chunk->Rows.size();
    FEnds.push_back(count);
    FLastKeys.push_back(chunk->Keys.back());
  }
}

const Row& RowSet::At(size_t position) const {
  const auto chunk =
      static_cast<size_t>(std::upper_bound(FEnds.begin(), FEnds.end(), position) - FEnds.begin());
  const size_t start = chunk == 0 ? 0 : FEnds[chunk - 1];
  return *FChunks[chunk]->Rows[position - start];
}

size_t RowSet::ChunkFor(int64_t key) const {
  return static_cast<size_t>(std::lower_bound(FLastKeys.begin(), FLastKeys.end(), key) -
                             FLastKeys.begin());
}

size_t RowSet::LowerBound(int64_t key) const {
  const size_t chunk = ChunkFor(key);
  if (chunk == FChunks.size()) {
    return Count();
  }
  const std::vector<int64_t>& keys = FChunks[chunk]->Keys;
  return (chunk == 0 ? 0 : FEnds[chunk - 1]) +
         static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
}

const Row* RowSet::Find(int64_t key) const {
  const size_t position = LowerBound(key);
  if (position == Count()) {
    return nullptr;
  }
  const Row& row = At(position);
  return row.Data.StorageKey == key ? &row : nullptr;
}

RowSetPtr RowSet::With(std::vector<RowChange> changes, uint64_t version) const {
  const std::vector<RowChange> sorted = Normalized(std::move(changes));
  if (FChunks.empty() || sorted.size() > Count() / 8 + kChunkRows) {
    return Rebuilt(sorted, version);
  }
  std::vector<const Row*> removed;
  std::vector<const Row*> added;
  for (const RowChange& change : sorted) {
    if (const Row* old = Find(change.Key)) {
      removed.push_back(old);
    }
    if (change.Stored != nullptr) {
      added.push_back(change.Stored.get());
    }
  }
  // Keys beyond the last chunk's join the last chunk.
  std::vector<std::shared_ptr<const Chunk>> touched = FChunks;
  for (auto first = sorted.begin(); first != sorted.end();) {
    const size_t target = std::min(ChunkFor(first->Key), FChunks.size() - 1);
    auto last = first;
    while (last != sorted.end() && std::min(ChunkFor(last->Key), FChunks.size() - 1) == target) {
      ++last;
    }
    std::vector<RowPtr> merged;
    merged.reserve(FChunks[target]->Rows.size() + static_cast<size_t>(last - first));
    Merge(FChunks[target]->Rows, first, last, merged);
    touched[target] = std::make_shared<const Chunk>(std::move(merged));
    first = last;
  }
  std::vector<std::shared_ptr<const Chunk>> chunks;
  chunks.reserve(touched.size() + 1);
  for (auto& chunk : touched) {
    const std::vector<RowPtr>& rows = chunk->Rows;
    if (rows.size() <= kChunkMaxRows) {
      if (!rows.empty()) {
        chunks.push_back(std::move(chunk));
      }
      continue;
    }
    for (size_t start = 0; start < rows.size(); start += kChunkRows) {
      const size_t end = std::min(start + kChunkRows, rows.size());
      chunks.push_back(std::make_shared<const Chunk>(
          std::vector<RowPtr>(rows.begin() + static_cast<std::ptrdiff_t>(start),
                              rows.begin() + static_cast<std::ptrdiff_t>(end))));
    }
  }
  auto set = std::shared_ptr<RowSet>(new RowSet());
  set->FVersion = version;
  set->FTypes = FTypes;
  set->SetChunks(std::move(chunks));
  for (const auto& index : FIndexes) {
    set->FIndexes.push_back(index->Outgrown(set->Count())
                                ? std::make_shared<const KeyIndex>(index->Spec(), *set)
                                : index->Changed(removed, added));
  }
  return set;
}

RowSetPtr RowSet::Rebuilt(const std::vector<RowChange>& changes, uint64_t version) const {
  std::vector<RowPtr> rows;
  rows.reserve(Count());
  for (const auto& chunk : FChunks) {
    rows.insert(rows.end(), chunk->Rows.begin(), chunk->Rows.end());
  }
  std::vector<RowPtr> merged;
  merged.reserve(rows.size() + changes.size());
  Merge(rows, changes.begin(), changes.end(), merged);
  std::shared_ptr<RowSet> set = Build(FTypes, std::move(merged), version);
  for (const auto& index : FIndexes) {
    set->FIndexes.push_back(std::make_shared<const KeyIndex>(index->Spec(), *set));
  }
  return set;
}

const KeyIndex* RowSet::Index(const KeySpec& spec) const {
  for (const auto& index : FIndexes) {
    if (index->Spec() == spec) {
      return index.get();
    }
  }
  return nullptr;
}

std::vector<KeySpec> RowSet::IndexSpecs() const {
  std::vector<KeySpec> specs;
  for (const auto& index : FIndexes) {
    specs.push_back(index->Spec());
  }
  return specs;
}

RowSetPtr RowSet::WithIndex(const KeySpec& spec) const {
  auto set = std::shared_ptr<RowSet>(new RowSet(*this));
  set->FIndexes.push_back(std::make_shared<const KeyIndex>(spec, *set));
  return set;
}

}  // namespace db::detail
