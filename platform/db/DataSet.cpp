// The cursor and state machine of every data set. The storage hooks are called only where records
// are read or written; everything else (fields, positions, lookups, events) lives here, so the
// in-memory and the SQLite data set behave the same way.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/ClassBuilder.h"

namespace db {
namespace {

using rtl::Variant;

const char* const kClosed = "Cannot perform this operation on a closed dataset";
const char* const kOpen = "Cannot perform this operation on an open dataset";
const char* const kNotEditing = "Dataset not in edit or insert mode";
const char* const kEmpty = "Cannot perform this operation on an empty dataset";

std::string_view Trimmed(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool StartsWith(TFieldType type, const Variant& value, const Variant& prefix,
                bool caseInsensitive) {
  if (prefix.IsNull() || value.IsNull()) {
    return prefix.IsNull() && value.IsNull();
  }
  if (!IsTextType(type)) {
    return value == prefix;
  }
  const std::string& text = value.AsString();
  const std::string& start = prefix.AsString();
  if (start.size() > text.size()) {
    return false;
  }
  const std::string_view head(text.data(), start.size());
  return caseInsensitive ? rtl::SameText(head, start) : head == start;
}

template <class T>
void EraseValue(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TDataSetListener::~TDataSetListener() {
  while (!FDataSets.empty()) {
    FDataSets.back()->RemoveListener(*this);
  }
}

void TDataSetListener::DataSetPostRefused(TDataSet&, const EDatabaseError&) {}

const rtl::TClassInfo& TDataSet::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TDataSet, rtl::TComponent>("TDataSet")
          .Property("Active", &TDataSet::GetActive, &TDataSet::SetActive)
          .Default(false)
          .Event("BeforePost", &TDataSet::FBeforePost)
          .Event("AfterPost", &TDataSet::FAfterPost)
          .Event("BeforeDelete", &TDataSet::FBeforeDelete)
          .Event("AfterDelete", &TDataSet::FAfterDelete)
          .Event("AfterScroll", &TDataSet::FAfterScroll)
          .Event("OnNewRecord", &TDataSet::FOnNewRecord);
  return info;
}

TDataSet::TDataSet(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TDataSet::~TDataSet() {
  for (TDataSetListener* listener : FListeners) {
    EraseValue(listener->FDataSets, this);
  }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TDataSet::SetActive(bool value) {
  if (HasState(rtl::csLoading)) {
    FStreamedActive = value;
    return;
  }
  if (value) {
    Open();
  } else {
    Close();
  }
}

void TDataSet::Loaded() {
  rtl::TComponent::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    Open();
  }
}

void TDataSet::Open() {
  if (GetActive()) {
    return;
  }
  detail::RowSetPtr rows = ReadStorage();
  if (!FieldsMatchDefs()) {
    BuildFields();
  }
  FRows = std::move(rows);
  ++FOpening;
  FState = TDataSetState::dsBrowse;
  MoveTo(0, RowCount() == 0, true);
  Scrolled();
}

void TDataSet::Close() {
  if (GetActive()) {
    ClearState();
  }
}

void TDataSet::ClearState() {
  FBuffer = {};
  FAssigned.clear();
  FModified = false;
  FState = TDataSetState::dsInactive;
  FRows.reset();
  MoveTo(0, true, true);
}

bool TDataSet::FieldsMatchDefs() const {
  if (static_cast<int>(FFields.size()) != FFieldDefs.GetCount()) {
    return false;
  }
  for (const auto& field : FFields) {
    const TFieldDef& def = *FFieldDefs.GetDef(field->GetIndex());
    if (field->GetFieldName() != def.GetName() || field->GetDataType() != def.GetDataType()) {
      return false;
    }
  }
  return true;
}

void TDataSet::BuildFields() {
  std::vector<std::unique_ptr<TField>> fields;
  std::vector<TFieldType> types;
  for (int i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TFieldDef& def = *FFieldDefs.GetDef(i);
    for (const auto& earlier : fields) {
      if (rtl::SameText(earlier->GetFieldName(), def.GetName())) {
        throw EDatabaseError("Duplicate field name '" + def.GetName() + "'");
      }
    }
    if (def.GetDataType() == TFieldType::ftUnknown) {
      throw EDatabaseError("Field '" + def.GetName() + "' has no data type");
    }
    fields.push_back(std::make_unique<TField>(*this, i, def.GetName(), def.GetDataType()));
    types.push_back(def.GetDataType());
  }
  FFields = std::move(fields);
  FFieldTypes = std::move(types);
}

void TDataSet::CheckActive() const {
  if (!GetActive()) {
    throw EDatabaseError(kClosed);
  }
}

void TDataSet::CheckInactive() const {
  if (GetActive()) {
    throw EDatabaseError(kOpen);
  }
}

void TDataSet::CheckEditing() const {
  CheckActive();
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) {
    throw EDatabaseError(kNotEditing);
  }
}

void TDataSet::CheckNotEmpty() const {
  if (RowCount() == 0) {
    throw EDatabaseError(kEmpty);
  }
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    if (FModified) {
      Post();
    } else {
      Cancel();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TDataSet::MoveTo(size_t position, bool eof, bool bof) {
  FCursor = position;
  FEof = eof;
  FBof = bof;
  FCurrent = FRows != nullptr && position < FRows->Count() ? &FRows->At(position) : nullptr;
}

void TDataSet::MoveToRow(const detail::Row& row) {
  FCursor = FRows->LowerBound(row.Data.StorageKey);
  FEof = false;
  FBof = false;
  FCurrent = &row;
}

void TDataSet::Scrolled() {
  FAfterScroll(this);
}

void TDataSet::CatchUp() {
  if (FState != TDataSetState::dsBrowse) {
    return;
  }
  detail::RowSetPtr latest = LatestRows(FRows);
  if (latest != FRows) {
    ShowRows(std::move(latest));
  }
}

void TDataSet::CatchUpOnCurrent() {
  const uint64_t id = FCurrent != nullptr ? FCurrent->Id : 0;
  CatchUp();
  CheckNotEmpty();
  if (id != 0 && FCurrent->Id != id) {
    throw EDatabaseError(kRecordChanged);
  }
}

void TDataSet::ShowRows(detail::RowSetPtr rows) {
  // The version shown so far stays alive until the cursor has found its record again.
  const detail::RowSetPtr previous = std::exchange(FRows, std::move(rows));
  const detail::Row* current = FCurrent;
  const size_t count = RowCount();
  if (count == 0 || current == nullptr) {
    MoveTo(0, count == 0, true);
    return;
  }
  const size_t position = FRows->LowerBound(current->Data.StorageKey);
  if (position < count && FRows->At(position).Id == current->Id) {
    MoveTo(position, FEof, FBof);
  } else if (position < count) {
    MoveTo(position, false, false);
  } else {
    MoveTo(count - 1, true, false);
  }
}

void TDataSet::Refresh() {
  CheckActive();
  CatchUp();
}

void TDataSet::First() {
  CheckBrowseMode();
  CatchUp();
  MoveTo(0, RowCount() == 0, true);
  Scrolled();
}

void TDataSet::Last() {
  CheckBrowseMode();
  CatchUp();
  MoveTo(RowCount() == 0 ? 0 : RowCount() - 1, true, RowCount() == 0);
  Scrolled();
}

void TDataSet::Next() {
  CheckBrowseMode();
  if (FCursor + 1 < RowCount()) {
    MoveTo(FCursor + 1, false, false);
    Scrolled();
  } else {
    MoveTo(FCursor, true, RowCount() == 0);
  }
}

void TDataSet::Prior() {
  CheckBrowseMode();
  if (FCursor > 0) {
    MoveTo(FCursor - 1, false, false);
    Scrolled();
  } else {
    MoveTo(FCursor, RowCount() == 0, true);
  }
}

bool TDataSet::GetEof() const {
  CheckActive();
  return FState != TDataSetState::dsInsert && FEof;
}

bool TDataSet::GetBof() const {
  CheckActive();
  return FState != TDataSetState::dsInsert && FBof;
}

bool TDataSet::IsEmpty() const {
  CheckActive();
  return RowCount() == 0;
}

int TDataSet::GetRecordCount() const {
  CheckActive();
  return static_cast<int>(RowCount());
}

int TDataSet::GetRecNo() const {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    return static_cast<int>(FInsertPosition) + 1;
  }
  return RowCount() == 0 ? 0 : static_cast<int>(FCursor) + 1;
}

// ---------------------------------------------------------------------------------------------
// Fields

int TDataSet::GetFieldCount() const {
  CheckActive();
  return static_cast<int>(FFields.size());
}

TField* TDataSet::GetField(int index) const {
  CheckActive();
  if (index < 0 || index >= static_cast<int>(FFields.size())) {
    throw EDatabaseError("Field index out of range (" + std::to_string(index) + ")");
  }
  return FFields[static_cast<size_t>(index)].get();
}

TField* TDataSet::FindField(std::string_view name) const {
  CheckActive();
  for (const auto& field : FFields) {
    if (rtl::SameText(field->GetFieldName(), name)) {
      return field.get();
    }
  }
  return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) {
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
  }
  return field;
}

void TDataSet::GetFieldNames(rtl::TStrings& list) {
  std::vector<std::string> names;
  if (GetActive()) {
    for (const auto& field : FFields) {
      names.push_back(field->GetFieldName());
    }
  } else {
    UpdateFieldDefs();
    for (int i = 0; i < FFieldDefs.GetCount(); ++i) {
      names.push_back(FFieldDefs.GetDef(i)->GetName());
    }
  }
  list.Clear();
  for (std::string& name : names) {
    list.Add(std::move(name));
  }
}

const Variant& TDataSet::FieldValue(int index) const {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    return FBuffer.Values[static_cast<size_t>(index)];
  }
  return StoredFieldValue(index);
}

const Variant& TDataSet::StoredFieldValue(int index) const {
  static const Variant kNull = Variant::Null();
  CheckActive();
  if (FState == TDataSetState::dsInsert || FCurrent == nullptr) {
    return kNull;
  }
  return FCurrent->Data.Values[static_cast<size_t>(index)];
}

void TDataSet::CheckCanModify() const {
  CheckEditing();
}

void TDataSet::StoreFieldValue(int index, Variant value) {
  const auto column = static_cast<size_t>(index);
  FBuffer.Values[column] = std::move(value);
  FAssigned[column] = true;
  FModified = true;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::Append() {
  CheckBrowseMode();
  StartNewRecord(RowCount());
}

void TDataSet::Insert() {
  CheckBrowseMode();
  StartNewRecord(RowCount() == 0 ? 0 : FCursor);
}

void TDataSet::StartNewRecord(size_t position) {
  FCursorBeforeInsert = FCursor;
  FEofBeforeInsert = FEof;
  FBofBeforeInsert = FBof;
  FBuffer = TRecordData{std::vector<Variant>(FFields.size(), Variant::Null()), 0};
  FAssigned.assign(FFields.size(), false);
  FInsertPosition = position;
  FState = TDataSetState::dsInsert;
  try {
    FOnNewRecord(this);
  } catch (...) {
    Cancel();
    throw;
  }
  // Defaults of a new record alone do not make it worth posting when the cursor moves on.
  FModified = false;
}

void TDataSet::Edit() {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    return;
  }
  CatchUpOnCurrent();
  FBuffer = FCurrent->Data;
  FAssigned.assign(FFields.size(), false);
  FModified = false;
  FState = TDataSetState::dsEdit;
}

void TDataSet::Post() {
  CheckEditing();
  // The values as entered, to put back when the post fails after a handler changed them.
  const TRecordData entered = FBuffer;
  const std::vector<bool> enteredAssigned = FAssigned;
  const bool enteredModified = FModified;
  try {
    FBeforePost(this);
    NotifyListeners([this](TDataSetListener& l) { l.DataSetBeforePost(*this); });
    CheckEditing();  // a handler may have cancelled
    try {
      PostPending();
    } catch (const EDatabaseError& refusal) {
      NotifyListeners([&](TDataSetListener& l) { l.DataSetPostRefused(*this, refusal); });
      throw;
    }
  } catch (...) {
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
      FBuffer = entered;
      FAssigned = enteredAssigned;
      FModified = enteredModified;
    }
    throw;
  }
  FAfterPost(this);
}

void TDataSet::NotifyListeners(const std::function<void(TDataSetListener&)>& notify) {
  const std::vector<TDataSetListener*> listeners = FListeners;
  for (TDataSetListener* listener : listeners) {
    // One listener may have removed another.
    if (std::find(FListeners.begin(), FListeners.end(), listener) != FListeners.end()) {
      notify(*listener);
    }
  }
}

void TDataSet::PostPending() {
  if (FState == TDataSetState::dsInsert) {
    TRecordData record = FBuffer;
    FRows = InsertStored(record, FAssigned);
    MoveTo(FRows->LowerBound(record.StorageKey), false, false);
  } else if (std::find(FAssigned.begin(), FAssigned.end(), true) != FAssigned.end()) {
    TRecordData record = FBuffer;
    ShowRows(UpdateStored(record, FCurrent->Data, FAssigned));
  }
  FState = TDataSetState::dsBrowse;
  FBuffer = {};
  FAssigned.clear();
  FModified = false;
}

void TDataSet::Cancel() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    MoveTo(FCursorBeforeInsert, FEofBeforeInsert, FBofBeforeInsert);
  }
  FState = TDataSetState::dsBrowse;
  FBuffer = {};
  FAssigned.clear();
  FModified = false;
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (FState == TDataSetState::dsBrowse) {
    CatchUpOnCurrent();
  }
  CheckNotEmpty();
  FBeforeDelete(this);
  detail::RowSetPtr rows = DeleteStored(FCurrent->Data);
  if (FState == TDataSetState::dsEdit) {
    Cancel();
  }
  ShowRows(std::move(rows));
  FAfterDelete(this);
  Scrolled();
}

// ---------------------------------------------------------------------------------------------
// Lookup

std::vector<int> TDataSet::KeyFieldIndexes(std::string_view keyFields) const {
  std::vector<int> indexes;
  size_t start = 0;
  while (true) {
    const size_t end = keyFields.find(';', start);
    const std::string_view name =
        Trimmed(keyFields.substr(start, end == std::string_view::npos ? end : end - start));
    indexes.push_back(FieldByName(name)->GetIndex());
    if (end == std::string_view::npos) {
      return indexes;
    }
    start = end + 1;
  }
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues,
                      TLocateOptions options) {
  CheckActive();
  detail::KeySpec spec{KeyFieldIndexes(keyFields),
                       options.Contains(TLocateOption::loCaseInsensitive)};
  const std::optional<std::vector<Variant>> values = KeyValuesOf(spec, keyFields, keyValues);
  if (!values) {
    return false;
  }
  CheckBrowseMode();
  CatchUp();
  const detail::Row* row = options.Contains(TLocateOption::loPartialKey)
                               ? FindPartial(spec, *values)
                               : FindExact(spec, *values);
  if (row == nullptr) {
    return false;
  }
  MoveToRow(*row);
  Scrolled();
  return true;
}

std::optional<std::vector<Variant>> TDataSet::KeyValuesOf(const detail::KeySpec& spec,
                                                          std::string_view keyFields,
                                                          const Variant& keyValues) const {
  const size_t count = spec.Fields.size();
  if (count > 1 || keyValues.IsArray()) {
    if (!keyValues.IsArray() || keyValues.ArrayLength() != count) {
      throw EDatabaseError("Locate needs " + std::to_string(count) + " key value(s) for '" +
                           std::string(keyFields) + "'");
    }
  }
  std::vector<Variant> values;
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const TField& field = *FFields[static_cast<size_t>(spec.Fields[i])];
    try {
      values.push_back(ToFieldValue(field.GetDataType(),
                                    keyValues.IsArray() ? keyValues[i] : keyValues,
                                    field.GetFieldName()));
    } catch (const EDatabaseError&) {
      return std::nullopt;
    }
  }
  return values;
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues,
                         std::string_view resultField) {
  CheckActive();
  const int result = FieldByName(resultField)->GetIndex();
  const detail::KeySpec spec{KeyFieldIndexes(keyFields), false};
  const std::optional<std::vector<Variant>> values = KeyValuesOf(spec, keyFields, keyValues);
  if (!values) {
    return Variant::Null();
  }
  if (FState == TDataSetState::dsBrowse) {
    CatchUp();  // as Locate would; a pending record keeps the rows it was typed over
  }
  const detail::Row* row = FindExact(spec, *values);
  return row != nullptr ? row->Data.Values[static_cast<size_t>(result)] : Variant::Null();
}

std::optional<std::string> TDataSet::FindOtherKey(std::string_view keyField, std::string_view key,
                                                  TKeyFold fold) {
  CheckActive();
  const int index = FieldByName(keyField)->GetIndex();
  const detail::KeySpec spec{{index}, false, fold};
  const auto field = static_cast<size_t>(index);
  std::string text;
  detail::AppendKeyPart(text, FFieldTypes[field], Variant(std::string(key)), spec);
  const detail::Row* editing = FState == TDataSetState::dsEdit ? FCurrent : nullptr;
  const detail::Row* found = IndexOf(spec).Find(text, editing);
  if (found == nullptr) {
    return std::nullopt;
  }
  return found->Data.Values[field].AsString();
}

const detail::KeyIndex& TDataSet::IndexOf(const detail::KeySpec& spec) {
  if (FRows->Index(spec) == nullptr) {
    // The same records with one index more: the cursor's row and a pending edit stay as they are.
    FRows = IndexedRows(FRows, spec);
  }
  return *FRows->Index(spec);
}

const detail::Row* TDataSet::FindExact(const detail::KeySpec& spec,
                                       const std::vector<Variant>& values) {
  std::string key;
  for (size_t i = 0; i < values.size(); ++i) {
    detail::AppendKeyPart(key, FFieldTypes[static_cast<size_t>(spec.Fields[i])], values[i], spec);
  }
  return IndexOf(spec).Find(key);
}

const detail::Row* TDataSet::FindPartial(const detail::KeySpec& spec,
                                         const std::vector<Variant>& values) const {
  return FRows->FindIf([&](const detail::Row& row) {
    for (size_t i = 0; i < values.size(); ++i) {
      const auto field = static_cast<size_t>(spec.Fields[i]);
      if (!StartsWith(FFieldTypes[field], row.Data.Values[field], values[i],
                      spec.CaseInsensitive)) {
        return false;
      }
    }
    return true;
  });
}

TBookmark TDataSet::GetBookmark() const {
  CheckActive();
  if (FState == TDataSetState::dsInsert || FCurrent == nullptr) {
    return {};
  }
  return {FCurrent->Id, FCurrent->Data.StorageKey, FOpening};
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  if (!BookmarkValid(bookmark)) {
    throw EDatabaseError("Record not found");
  }
  MoveToRow(*FRows->Find(bookmark.Key));
  Scrolled();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  if (!GetActive() || bookmark.RowId == 0 || bookmark.Opening != FOpening) {
    return false;
  }
  const detail::Row* row = FRows->Find(bookmark.Key);
  return row != nullptr && row->Id == bookmark.RowId;
}

// ---------------------------------------------------------------------------------------------
// Listeners

void TDataSet::AddListener(TDataSetListener& listener) {
  if (std::find(FListeners.begin(), FListeners.end(), &listener) == FListeners.end()) {
    FListeners.push_back(&listener);
    listener.FDataSets.push_back(this);
  }
}

void TDataSet::RemoveListener(TDataSetListener& listener) {
  EraseValue(FListeners, &listener);
  EraseValue(listener.FDataSets, this);
}

}  // namespace db
