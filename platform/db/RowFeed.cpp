// Publishing a table's versions and the checks every engine's feed makes the same way.
#include "platform/db/RowFeed.h"

#include "platform/db/Connection.h"

namespace db::detail {
namespace {

void RaiseAtLeast(std::atomic<uint64_t>& value, uint64_t atLeast) {
  uint64_t seen = value.load();
  while (seen < atLeast && !value.compare_exchange_weak(seen, atLeast)) {
  }
}

}  // namespace

RowSetPtr PendingRows::Publish() {
  FFeed->Publish(FRows);
  FLock.unlock();
  return std::move(FRows);
}

void RowFeed::SetCommitted(uint64_t version) {
  RaiseAtLeast(FCommitted, version);
}

void RowFeed::ReadAnew() {
  FReadAnew.store(true, std::memory_order_release);
}

void RowFeed::Publish(RowSetPtr rows) {
  SetCommitted(rows->Version());
  FLatestRaw.store(rows.get(), std::memory_order_release);
  FLatest = std::move(rows);
}

void RowFeed::ForgetLocked() {
  FLatest = nullptr;
  FLatestRaw.store(nullptr, std::memory_order_release);
}

RowPtr RowFeed::MakeRow(const RowSet* rows, TRecordData data) {
  const Row* known = rows == nullptr ? nullptr : rows->Find(data.StorageKey);
  const uint64_t id = known != nullptr ? known->Id : ++FLastRowId;
  return std::make_shared<const Row>(Row{std::move(data), id});
}

RowSetPtr RowFeed::Made(std::vector<TFieldType> types, std::vector<TRecordData> records,
                        const RowSet* previous, uint64_t version) {
  std::vector<RowPtr> rows;
  rows.reserve(records.size());
  for (TRecordData& record : records) {
    rows.push_back(MakeRow(previous, std::move(record)));
  }
  RowSetPtr made = RowSet::Make(std::move(types), std::move(rows), version);
  if (previous != nullptr) {
    for (const KeySpec& spec : previous->IndexSpecs()) {
      made = made->WithIndex(spec);
    }
  }
  return made;
}

RowSetPtr RowFeed::Latest(TConnection& reader, const RowSetPtr& shown) {
  if (reader.InTransaction()) {
    return shown;
  }
  Notice(reader);
  if (shown.get() == FLatestRaw.load(std::memory_order_acquire) &&
      shown->Version() == FCommitted.load(std::memory_order_acquire) &&
      !FReadAnew.load(std::memory_order_acquire)) {
    return shown;
  }
  std::lock_guard lock(FLock);
  CatchUpLocked(reader);
  return FLatest;
}

RowSetPtr RowFeed::OpenedLocked(TConnection& reader) {
  if (!reader.InTransaction()) {
    CatchUpLocked(reader);
    return FLatest;
  }
  if (FLatest != nullptr) {
    return FLatest;
  }
  uint64_t version = 0;
  return Read(reader, nullptr, true, version);
}

RowSetPtr RowFeed::WithIndex(const RowSetPtr& shown, const KeySpec& spec) {
  std::lock_guard lock(FLock);
  if (shown != FLatest) {
    return shown->WithIndex(spec);
  }
  Publish(FLatest->WithIndex(spec));
  return FLatest;
}

void RowFeed::CatchUpLocked(TConnection& reader) {
  const bool whole = FReadAnew.exchange(false);
  if (!whole && FLatest != nullptr && FLatest->Version() == Committed()) {
    return;
  }
  uint64_t version = 0;
  try {
    if (RowSetPtr next = Read(reader, FLatest.get(), whole, version)) {
      Publish(std::move(next));
    }
  } catch (...) {
    if (whole) {
      FReadAnew.store(true);
    }
    throw;
  }
  SetCommitted(version);
}

}  // namespace db::detail
