// TDataSet: a cursor over the records of one table, with the states a data-set library has
// (inactive, browse, edit, insert), typed fields, key lookup, bookmarks and the events a host
// binds. While open a data set shows one version of its table's records, as its storage gives it
// (a derived class is the storage: in memory, or a SQLite table); the version is immutable and may
// be shared with other data sets, so a data set of its own holds only its cursor, its bookmarks
// and the record being edited or inserted.
//
// Rules every data set keeps:
// - An operation in the wrong state raises EDatabaseError and changes nothing ("Cannot perform
//   this operation on a closed dataset", "Dataset not in edit or insert mode").
// - Moving the cursor, locating, appending or inserting while a record is being edited or
//   inserted first posts that record when it was modified, and cancels it otherwise.
// - A failed post (a handler, a listener or the storage raised) leaves the record in edit or
//   insert mode with the values as they were entered, to be corrected or cancelled.
// - Post runs BeforePost, then the listeners (TDataSetListener), then the storage, then AfterPost.
//   When the storage refuses the record, the listeners hear of it before the error goes on.
// - Open, First, Last, Locate, Edit, Delete and Refresh first catch up with every change the
//   storage committed since the data set last looked (other connections' and processes' too);
//   Next, Prior, Eof and reading fields never do, so a walk sees one version. A data set with a
//   pending edit or insert never catches up, so what was typed stays; its Post writes, then shows
//   the storage's records as they are after the write.
// - Catching up keeps the cursor and bookmarks on their record while it exists; when the record is
//   gone the cursor stands on the record after it (on the last one, at Eof, when none follows).
//   Edit and Delete of a record that is gone then raise "Record not found or changed by another
//   user", as does a post or delete that the storage finds changed since it was read.
// - Records stand in the storage's order (memory: the order of their first post; SQLite: rowid
//   order). A record being inserted stands where Append or Insert put it until it is posted.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/db/Records.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Strings.h"

namespace db {

// What an edit, a delete or a post raises when its record was removed or changed by another
// connection since the data set read it.
inline constexpr const char* kRecordChanged = "Record not found or changed by another user";

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TLocateOption : uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };

// A set of locate options: {} for an exact, case-sensitive match.
class TLocateOptions {
 public:
  TLocateOptions() = default;
  TLocateOptions(std::initializer_list<TLocateOption> options) {
    for (TLocateOption option : options) {
      FBits |= static_cast<uint8_t>(option);
    }
  }
  bool Contains(TLocateOption option) const { return (FBits & static_cast<uint8_t>(option)) != 0; }

 private:
  uint8_t FBits = 0;
};

// A remembered record of an open data set. It stays valid while that record exists; after the
// record is deleted or the data set closed, GotoBookmark raises and BookmarkValid answers false.
struct TBookmark {
  uint64_t RowId = 0;  // the record's identity; 0: no record
  int64_t Key = 0;     // its storage key
  uint64_t Opening = 0;
  friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

class TConnection;
class TDataSet;
using TDataSetNotifyEvent = rtl::TEvent<TDataSet*>;

// What a library component implements to act on every post of a data set it is bound to without
// taking the host's event handlers away (the security store hashes passwords here). A listener
// stops listening when it is destroyed, and a data set that is destroyed forgets its listeners.
class TDataSetListener {
 public:
  TDataSetListener() = default;
  TDataSetListener(const TDataSetListener&) = delete;
  TDataSetListener& operator=(const TDataSetListener&) = delete;
  virtual ~TDataSetListener();

  // Called on every post, after the host's BeforePost, with the record still in edit or insert
  // mode: the listener may read and change its fields. Raising aborts the post like BeforePost.
  virtual void DataSetBeforePost(TDataSet& dataSet) = 0;
  // Called when the storage refused a post, with the record still as posted; the listener may
  // raise a clearer error in the refusal's place. Returning lets the refusal go on.
  virtual void DataSetPostRefused(TDataSet& dataSet, const EDatabaseError& refusal);

  // The data sets this listener is added to, in the order it was added.
  const std::vector<TDataSet*>& GetDataSets() const { return FDataSets; }

 private:
  friend class TDataSet;
  std::vector<TDataSet*> FDataSets;
};

class TDataSet : public rtl::TComponent {
  RTL_CLASS(TDataSet)

 public:
  explicit TDataSet(rtl::TComponent* owner);
  ~TDataSet() override;

  // --- Opening and closing. Opening an open data set or closing a closed one changes nothing.
  // Setting Active while a stored form is read takes effect in Loaded, once references are set.
  bool GetActive() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool value);
  // Reads the structure and every record; on failure the data set stays closed.
  void Open();
  // Discards a pending edit or insert.
  void Close();
  TDataSetState GetState() const { return FState; }
  void Loaded() override;

  // --- The cursor. Bof after First, Open and a Prior on the first record; Eof after Last and a
  // Next on the last record; both when empty. Raise on a closed data set.
  void First();
  void Next();
  void Prior();
  void Last();
  bool GetEof() const;
  bool GetBof() const;
  bool IsEmpty() const;
  int GetRecordCount() const;
  // The current record's position from 1 (0 when empty); while inserting, where the new record
  // will stand.
  int GetRecNo() const;

  // --- Fields, in column order. FieldByName raises "Field 'X' not found"; FindField gives null.
  // Names compare without regard to ASCII case.
  int GetFieldCount() const;
  TField* GetField(int index) const;
  TField* FindField(std::string_view name) const;
  TField* FieldByName(std::string_view name) const;
  // Replaces `list` with the field names in field order; a closed data set lists the columns it
  // would open with.
  void GetFieldNames(rtl::TStrings& list);
  TFieldDefs& GetFieldDefs() { return FFieldDefs; }
  const TFieldDefs& GetFieldDefs() const { return FFieldDefs; }

  // --- Editing.
  // Starts a new record at the end (Append) or before the current record (Insert); OnNewRecord
  // may fill it. Once posted the record stands in the storage's order.
  void Append();
  void Insert();
  // Starts editing the current record (nothing happens while already editing or inserting).
  void Edit();
  void Post();
  // Discards the pending edit or insert; nothing to do in browse mode.
  void Cancel();
  // Deletes the current record (in edit mode the record being edited); while inserting it
  // discards the new record. The cursor moves to the record after it, or to the new last one.
  void Delete();
  // Whether a field was written since the current edit or insert began.
  bool GetModified() const { return FModified; }

  // --- Lookup. `keyFields` names one field or several separated by ';'; `keyValues` is the value
  // or, for several fields, an array of one value per field. Values are converted to each field's
  // type (one that does not convert matches nothing). Case-insensitive compares text fields
  // without regard to ASCII case; partial key matches text fields that begin with the value.
  // Exact lookups answer from an index built on first use and kept current by posts and deletes.
  // Found: the record becomes current and the result is true; otherwise the cursor stays.
  bool Locate(std::string_view keyFields, const rtl::Variant& keyValues,
              TLocateOptions options = {});
  // The `keyField` text of the first stored record, other than the one being edited, whose text
  // there equals `key` once both are mapped by `fold` (compared as they are when it is null);
  // nullopt when there is none. It moves nothing and leaves a pending edit or insert alone, so
  // that a listener may ask it during a post; like an exact Locate it answers from an index.
  std::optional<std::string> FindOtherKey(std::string_view keyField, std::string_view key,
                                          TKeyFold fold = nullptr);
  // The stored value of `resultField` in the record an exact Locate of `keyValues` would find;
  // Null when there is none. It moves nothing and leaves a pending edit or insert alone (the
  // record being edited gives its stored values), so that a listener may ask it during a post.
  rtl::Variant Lookup(std::string_view keyFields, const rtl::Variant& keyValues,
                      std::string_view resultField);

  // Catches up with the storage's committed changes (see the rules above); with a pending edit or
  // insert it changes nothing.
  void Refresh();
  // A number that changes whenever the stored table changes, by anyone, and stays the same while
  // it does not: costs next to nothing then, needs no open data set, reads no records. A host
  // that keeps something it computed from the table compares it to know when to compute again.
  virtual uint64_t GetStorageVersion() = 0;
  // The connection the data set stores through; null for one that keeps its records itself.
  virtual TConnection* StorageConnection() const { return nullptr; }

  TBookmark GetBookmark() const;
  // Raises "Record not found" for a bookmark whose record no longer exists.
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;

  // --- Listeners: called in the order added; adding one twice has no effect.
  void AddListener(TDataSetListener& listener);
  void RemoveListener(TDataSetListener& listener);

  // --- Events of the host.
  const TDataSetNotifyEvent& GetBeforePost() const { return FBeforePost; }
  void SetBeforePost(const TDataSetNotifyEvent& value) { FBeforePost = value; }
  const TDataSetNotifyEvent& GetAfterPost() const { return FAfterPost; }
  void SetAfterPost(const TDataSetNotifyEvent& value) { FAfterPost = value; }
  const TDataSetNotifyEvent& GetBeforeDelete() const { return FBeforeDelete; }
  void SetBeforeDelete(const TDataSetNotifyEvent& value) { FBeforeDelete = value; }
  const TDataSetNotifyEvent& GetAfterDelete() const { return FAfterDelete; }
  void SetAfterDelete(const TDataSetNotifyEvent& value) { FAfterDelete = value; }
  // After Open, First, Last, a Next or Prior that moved, a Locate that found, GotoBookmark and
  // Delete.
  const TDataSetNotifyEvent& GetAfterScroll() const { return FAfterScroll; }
  void SetAfterScroll(const TDataSetNotifyEvent& value) { FAfterScroll = value; }
  // After Append or Insert started a record; raising cancels the new record.
  const TDataSetNotifyEvent& GetOnNewRecord() const { return FOnNewRecord; }
  void SetOnNewRecord(const TDataSetNotifyEvent& value) { FOnNewRecord = value; }

 protected:
  // --- The storage. Each hook either succeeds or raises EDatabaseError having changed nothing;
  // a write gives the records to show after it: the storage's current ones, which hold the
  // record as stored.
  // Fills GetFieldDefs() with the structure and gives every stored record.
  virtual detail::RowSetPtr ReadStorage() = 0;
  // The records as the storage holds them now: `shown` itself while nothing changed. Called at
  // every operation that catches up, so it must be cheap then.
  virtual detail::RowSetPtr LatestRows(const detail::RowSetPtr& shown) { return shown; }
  // Stores a new record. `assigned` tells which fields were written; the storage may set what it
  // stored into `record` (defaults, generated keys) and sets its StorageKey.
  virtual detail::RowSetPtr InsertStored(TRecordData& record,
                                         const std::vector<bool>& assigned) = 0;
  // Stores the changed fields of `record`, identified by its StorageKey, when the stored record
  // still holds the `old` values of those fields; raises kRecordChanged otherwise.
  virtual detail::RowSetPtr UpdateStored(TRecordData& record, const TRecordData& old,
                                         const std::vector<bool>& changed) = 0;
  // Deletes `record` when it is stored as it was read; raises kRecordChanged otherwise.
  virtual detail::RowSetPtr DeleteStored(const TRecordData& record) = 0;
  // The version `shown` with an index for `spec` (of the same version).
  virtual detail::RowSetPtr IndexedRows(const detail::RowSetPtr& shown,
                                        const detail::KeySpec& spec) {
    return shown->WithIndex(spec);
  }
  // Brings GetFieldDefs() up to date for a closed data set; the base keeps them as they are.
  virtual void UpdateFieldDefs() {}
  // The records shown; null while closed.
  const detail::RowSetPtr& ShownRows() const { return FRows; }

  // Raises "Cannot perform this operation on an open dataset" when open.
  void CheckInactive() const;

 private:
  friend class TField;

  void CheckActive() const;
  void CheckEditing() const;
  void CheckNotEmpty() const;
  // Posts a modified pending record and cancels an unmodified one.
  void CheckBrowseMode();
  void BuildFields();
  bool FieldsMatchDefs() const;
  void ClearState();
  void StartNewRecord(size_t position);
  void PostPending();
  // Calls `notify` for each listener in the order added, skipping one that an earlier one removed.
  void NotifyListeners(const std::function<void(TDataSetListener&)>& notify);
  void MoveTo(size_t position, bool eof, bool bof);
  // Moves to `row`, one of the rows shown.
  void MoveToRow(const detail::Row& row);
  void Scrolled();
  // Shows the storage's latest records when they changed (browse mode only).
  void CatchUp();
  // Catches up before an operation on the current record; raises kRecordChanged when the record
  // the cursor stood on is gone.
  void CatchUpOnCurrent();
  // Shows `rows`, the cursor following its record.
  void ShowRows(detail::RowSetPtr rows);
  size_t RowCount() const { return FRows->Count(); }

  // Field access from TField.
  const rtl::Variant& FieldValue(int index) const;
  const rtl::Variant& StoredFieldValue(int index) const;
  void CheckCanModify() const;
  void StoreFieldValue(int index, rtl::Variant value);

  // Locate.
  std::vector<int> KeyFieldIndexes(std::string_view keyFields) const;
  // `keyValues` converted to the types of the fields of `spec`, one per field; nothing when one
  // does not convert, since no record can hold it.
  std::optional<std::vector<rtl::Variant>> KeyValuesOf(const detail::KeySpec& spec,
                                                       std::string_view keyFields,
                                                       const rtl::Variant& keyValues) const;
  // The shown rows' index for `spec`, added to them first when they have none.
  const detail::KeyIndex& IndexOf(const detail::KeySpec& spec);
  const detail::Row* FindExact(const detail::KeySpec& spec,
                               const std::vector<rtl::Variant>& values);
  const detail::Row* FindPartial(const detail::KeySpec& spec,
                                 const std::vector<rtl::Variant>& values) const;

  TFieldDefs FFieldDefs{this};
  std::vector<std::unique_ptr<TField>> FFields;
  std::vector<TFieldType> FFieldTypes;
  detail::RowSetPtr FRows;                // the version shown; null while closed
  const detail::Row* FCurrent = nullptr;  // the row at the cursor, in FRows; null when empty
  uint64_t FOpening = 0;                  // counts openings, so bookmarks end with theirs

  TDataSetState FState = TDataSetState::dsInactive;
  size_t FCursor = 0;
  bool FEof = true;
  bool FBof = true;
  // The record being edited or inserted, and which of its fields were written.
  TRecordData FBuffer;
  std::vector<bool> FAssigned;
  bool FModified = false;
  size_t FInsertPosition = 0;
  // Where the cursor was before Append or Insert, for Cancel.
  size_t FCursorBeforeInsert = 0;
  bool FEofBeforeInsert = true;
  bool FBofBeforeInsert = true;
  bool FStreamedActive = false;

  std::vector<TDataSetListener*> FListeners;  // not owned; they unregister when destroyed

  TDataSetNotifyEvent FBeforePost;
  TDataSetNotifyEvent FAfterPost;
  TDataSetNotifyEvent FBeforeDelete;
  TDataSetNotifyEvent FAfterDelete;
  TDataSetNotifyEvent FAfterScroll;
  TDataSetNotifyEvent FOnNewRecord;
};

}  // namespace db

#pragma GCC visibility pop
