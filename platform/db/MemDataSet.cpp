// The in-memory table behind TMemDataSet: one row set, replaced by a newer version on every write.
// Records are keyed by a counter, so that key order is the order of their first post.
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

detail::RowSetPtr TMemDataSet::ReadStorage() {
  auto structure = CurrentStructure();
  if (FTable == nullptr || structure != FStructure) {
    std::vector<TFieldType> types;
    for (const auto& column : structure) {
      types.push_back(column.second);
    }
    const uint64_t version = FTable == nullptr ? 0 : FTable->Version() + 1;
    FTable = detail::RowSet::Make(std::move(types), {}, version);
    FStructure = std::move(structure);
  }
  return FTable;
}

detail::RowSetPtr TMemDataSet::Stored(const TRecordData& record, uint64_t id) {
  detail::RowPtr row =
      id == 0 ? nullptr : std::make_shared<const detail::Row>(detail::Row{record, id});
  FTable = FTable->With({{record.StorageKey, std::move(row)}}, FTable->Version() + 1);
  return FTable;
}

detail::RowSetPtr TMemDataSet::InsertStored(TRecordData& record,
                                            const std::vector<bool>& /*assigned*/) {
  record.StorageKey = ++FLastKey;
  return Stored(record, ++FLastRowId);
}

detail::RowSetPtr TMemDataSet::UpdateStored(TRecordData& record, const TRecordData& /*old*/,
                                            const std::vector<bool>& /*changed*/) {
  return Stored(record, FTable->Find(record.StorageKey)->Id);
}

detail::RowSetPtr TMemDataSet::DeleteStored(const TRecordData& record) {
  return Stored(record, 0);
}

detail::RowSetPtr TMemDataSet::IndexedRows(const detail::RowSetPtr& shown,
                                           const detail::KeySpec& spec) {
  // Kept on the table, so that later versions keep the index current.
  FTable = shown->WithIndex(spec);
  return FTable;
}

}  // namespace db
