// Row list and key indexes of an open data set. Positions are renumbered from the changed place
// on, which costs a pass over the rows after it; appends, the common case, renumber nothing.
#include "platform/db/Records.h"

#include <algorithm>
#include <charconv>

#include "platform/rtl/Strings.h"

namespace db::detail {

Row& RowStore::Insert(size_t position, TRecordData data) {
  auto row = std::make_unique<Row>();
  row->Data = std::move(data);
  row->Id = FNextId++;
  Row& added = *row;
  FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
  Renumber(position);
  if (FByIdBuilt) {
    FById.emplace(added.Id, &added);
  }
  return added;
}

void RowStore::Erase(size_t position) {
  if (FByIdBuilt) {
    FById.erase(FRows[position]->Id);
  }
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(position));
  Renumber(position);
}

void RowStore::Clear() {
  FRows.clear();
  FById.clear();
  FByIdBuilt = false;
}

Row* RowStore::FindById(uint64_t id) const {
  if (!FByIdBuilt) {
    FById.reserve(FRows.size());
    for (const auto& row : FRows) {
      FById.emplace(row->Id, row.get());
    }
    FByIdBuilt = true;
  }
  auto found = FById.find(id);
  return found == FById.end() ? nullptr : found->second;
}

void RowStore::Renumber(size_t from) {
  for (size_t i = from; i < FRows.size(); ++i) {
    FRows[i]->Position = i;
  }
}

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

KeyIndex::KeyIndex(KeySpec spec, const std::vector<TFieldType>& types, const RowStore& rows)
    : FSpec(std::move(spec)) {
  for (int field : FSpec.Fields) {
    FTypes.push_back(types[static_cast<size_t>(field)]);
  }
  FRows.reserve(rows.Count());
  for (size_t i = 0; i < rows.Count(); ++i) {
    Add(rows.At(i));
  }
}

std::string KeyIndex::RowKey(const Row& row) const {
  std::string key;
  for (size_t i = 0; i < FTypes.size(); ++i) {
    AppendKeyPart(key, FTypes[i], row.Data.Values[static_cast<size_t>(FSpec.Fields[i])], FSpec);
  }
  return key;
}

void KeyIndex::Add(Row& row) {
  FRows[RowKey(row)].push_back(&row);
}

void KeyIndex::Remove(const Row& row) {
  auto found = FRows.find(RowKey(row));
  if (found == FRows.end()) {
    return;
  }
  std::vector<Row*>& bucket = found->second;
  bucket.erase(std::remove(bucket.begin(), bucket.end(), &row), bucket.end());
  if (bucket.empty()) {
    FRows.erase(found);
  }
}

Row* KeyIndex::Find(const std::string& key, const Row* except) const {
  auto found = FRows.find(key);
  if (found == FRows.end()) {
    return nullptr;
  }
  Row* first = nullptr;
  for (Row* row : found->second) {
    if (row != except && (first == nullptr || row->Position < first->Position)) {
      first = row;
    }
  }
  return first;
}

}  // namespace db::detail
