// The in-memory table behind TMemDataSet: records keyed by a counter, so that key order is the
// order of their first post.
#include "platform/db/MemDataSet.h"

#include "platform/rtl/ClassBuilder.h"

namespace db {

const rtl::TClassInfo& TMemDataSet::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TMemDataSet, TDataSet>("TMemDataSet")
          .SubObject("FieldDefs", [](const TMemDataSet& d) { return &d.GetFieldDefs(); });
  return info;
}

TMemDataSet::TMemDataSet(rtl::TComponent* owner) : TDataSet(owner) {}

std::vector<std::pair<std::string, TFieldType>> TMemDataSet::CurrentStructure() const {
  std::vector<std::pair<std::string, TFieldType>> structure;
  const TFieldDefs& defs = GetFieldDefs();
  for (int i = 0; i < defs.GetCount(); ++i) {
    structure.emplace_back(defs.GetDef(i)->GetName(), defs.GetDef(i)->GetDataType());
  }
  return structure;
}

void TMemDataSet::ReadStorage(std::vector<TRecordData>& rows) {
  auto structure = CurrentStructure();
  if (structure != FStructure) {
    FTable.clear();
    FStructure = std::move(structure);
  }
  rows.reserve(FTable.size());
  for (const auto& [key, values] : FTable) {
    rows.push_back(TRecordData{values, key});
  }
}

void TMemDataSet::InsertStored(TRecordData& record, const std::vector<bool>& /*assigned*/) {
  record.StorageKey = ++FLastKey;
  FTable.emplace(record.StorageKey, record.Values);
}

void TMemDataSet::UpdateStored(TRecordData& record, const std::vector<bool>& /*changed*/) {
  FTable[record.StorageKey] = record.Values;
}

void TMemDataSet::DeleteStored(const TRecordData& record) {
  FTable.erase(record.StorageKey);
}

}  // namespace db
