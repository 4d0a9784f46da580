// The cursor and state machine of every data set. The storage hooks are called only where a
// record is read or written; everything else (fields, positions, indexes, events) lives here, so
// the in-memory and the SQLite data set behave the same way.
#include "platform/db/DataSet.h"

#include <algorithm>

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
  std::vector<TRecordData> rows;
  ReadStorage(rows);
  if (!FieldsMatchDefs()) {
    BuildFields();
  }
  FRows.Clear();
  FRows.Reserve(rows.size());
  for (TRecordData& row : rows) {
    FRows.Insert(FRows.Count(), std::move(row));
  }
  FState = TDataSetState::dsBrowse;
  MoveTo(0, FRows.Count() == 0, true);
  Scrolled();
}

void TDataSet::Close() {
  if (GetActive()) {
    ClearState();
  }
}

void TDataSet::ClearState() {
  FRows.Clear();
  FIndexes.clear();
  FBuffer = {};
  FAssigned.clear();
  FModified = false;
  FState = TDataSetState::dsInactive;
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
  if (FRows.Count() == 0) {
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
}

void TDataSet::Scrolled() {
  FAfterScroll(this);
}

void TDataSet::First() {
  CheckBrowseMode();
  MoveTo(0, FRows.Count() == 0, true);
  Scrolled();
}

void TDataSet::Last() {
  CheckBrowseMode();
  MoveTo(FRows.Count() == 0 ? 0 : FRows.Count() - 1, true, FRows.Count() == 0);
  Scrolled();
}

void TDataSet::Next() {
  CheckBrowseMode();
  if (FCursor + 1 < FRows.Count()) {
    MoveTo(FCursor + 1, false, false);
    Scrolled();
  } else {
    MoveTo(FCursor, true, FRows.Count() == 0);
  }
}

void TDataSet::Prior() {
  CheckBrowseMode();
  if (FCursor > 0) {
    MoveTo(FCursor - 1, false, false);
    Scrolled();
  } else {
    MoveTo(FCursor, FRows.Count() == 0, true);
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
  return FRows.Count() == 0;
}

int TDataSet::GetRecordCount() const {
  CheckActive();
  return static_cast<int>(FRows.Count());
}

int TDataSet::GetRecNo() const {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    return static_cast<int>(FInsertPosition) + 1;
  }
  return FRows.Count() == 0 ? 0 : static_cast<int>(FCursor) + 1;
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
  if (FState == TDataSetState::dsInsert || FRows.Count() == 0) {
    return kNull;
  }
  return FRows.At(FCursor).Data.Values[static_cast<size_t>(index)];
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
  StartNewRecord(FRows.Count());
}

void TDataSet::Insert() {
  CheckBrowseMode();
  StartNewRecord(FRows.Count() == 0 ? 0 : FCursor);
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
  CheckNotEmpty();
  FBuffer = FRows.At(FCursor).Data;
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
    InsertStored(record, FAssigned);
    detail::Row& row = FRows.Insert(FInsertPosition, std::move(record));
    IndexAdd(row);
    MoveTo(FInsertPosition, false, false);
  } else if (std::find(FAssigned.begin(), FAssigned.end(), true) != FAssigned.end()) {
    TRecordData record = FBuffer;
    UpdateStored(record, FAssigned);
    detail::Row& row = FRows.At(FCursor);
    IndexRemove(row);
    row.Data = std::move(record);
    IndexAdd(row);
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
  CheckNotEmpty();
  FBeforeDelete(this);
  DeleteStored(FRows.At(FCursor).Data);
  if (FState == TDataSetState::dsEdit) {
    Cancel();
  }
  IndexRemove(FRows.At(FCursor));
  FRows.Erase(FCursor);
  if (FRows.Count() == 0) {
    MoveTo(0, true, true);
  } else if (FCursor >= FRows.Count()) {
    MoveTo(FRows.Count() - 1, true, false);
  } else {
    MoveTo(FCursor, false, false);
  }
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
      return false;  // no record can hold a value its field cannot take
    }
  }
  CheckBrowseMode();
  detail::Row* row = options.Contains(TLocateOption::loPartialKey) ? FindPartial(spec, values)
                                                                   : FindExact(spec, values);
  if (row == nullptr) {
    return false;
  }
  MoveTo(row->Position, false, false);
  Scrolled();
  return true;
}

std::optional<std::string> TDataSet::FindOtherKey(std::string_view keyField, std::string_view key,
                                                  TKeyFold fold) {
  CheckActive();
  const int index = FieldByName(keyField)->GetIndex();
  const detail::KeySpec spec{{index}, false, fold};
  const auto field = static_cast<size_t>(index);
  std::string text;
  detail::AppendKeyPart(text, FFieldTypes[field], Variant(std::string(key)), spec);
  const detail::Row* editing = FState == TDataSetState::dsEdit ? &FRows.At(FCursor) : nullptr;
  const detail::Row* found = IndexFor(spec).Find(text, editing);
  if (found == nullptr) {
    return std::nullopt;
  }
  return found->Data.Values[field].AsString();
}

detail::KeyIndex& TDataSet::IndexFor(const detail::KeySpec& spec) {
  for (const auto& index : FIndexes) {
    if (index->Spec() == spec) {
      return *index;
    }
  }
  return *FIndexes.emplace_back(std::make_unique<detail::KeyIndex>(spec, FFieldTypes, FRows));
}

detail::Row* TDataSet::FindExact(const detail::KeySpec& spec, const std::vector<Variant>& values) {
  std::string key;
  for (size_t i = 0; i < values.size(); ++i) {
    detail::AppendKeyPart(key, FFieldTypes[static_cast<size_t>(spec.Fields[i])], values[i], spec);
  }
  return IndexFor(spec).Find(key);
}

detail::Row* TDataSet::FindPartial(const detail::KeySpec& spec,
                                   const std::vector<Variant>& values) {
  for (size_t position = 0; position < FRows.Count(); ++position) {
    detail::Row& row = FRows.At(position);
    bool matches = true;
    for (size_t i = 0; i < values.size() && matches; ++i) {
      const auto field = static_cast<size_t>(spec.Fields[i]);
      matches =
          StartsWith(FFieldTypes[field], row.Data.Values[field], values[i], spec.CaseInsensitive);
    }
    if (matches) {
      return &row;
    }
  }
  return nullptr;
}

void TDataSet::IndexRemove(const detail::Row& row) {
  for (const auto& index : FIndexes) {
    index->Remove(row);
  }
}

void TDataSet::IndexAdd(detail::Row& row) {
  for (const auto& index : FIndexes) {
    index->Add(row);
  }
}

TBookmark TDataSet::GetBookmark() const {
  CheckActive();
  if (FState == TDataSetState::dsInsert || FRows.Count() == 0) {
    return {};
  }
  return {FRows.At(FCursor).Id};
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  const detail::Row* row = bookmark.RowId == 0 ? nullptr : FRows.FindById(bookmark.RowId);
  if (row == nullptr) {
    throw EDatabaseError("Record not found");
  }
  MoveTo(row->Position, false, false);
  Scrolled();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return GetActive() && bookmark.RowId != 0 && FRows.FindById(bookmark.RowId) != nullptr;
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
