// The cursor and the state machine, run over both data-set kinds: every operation in every state
// with its result or error, walking, lookup, bookmarks, events, listeners and persistence.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

using rtl::Variant;

template <class Kind>
class DataSetSuite : public ::testing::Test {
 protected:
  void OpenWithPeople() {
    FData.Open();
    AddPeople(FData, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
  }
  TField& Name() { return *FData.FieldByName("Name"); }

  Kind FKind;
  TDataSet& FData = FKind.DataSet();
};

struct KindNames {
  template <class T>
  static std::string GetName(int) {
    return T::Name;
  }
};
using Kinds = ::testing::Types<MemKind, SQLiteKind>;
TYPED_TEST_SUITE(DataSetSuite, Kinds, KindNames);

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    text += text.empty() ? "" : " ";
    text += item;
  }
  return text;
}

// "state count @recno name [eof] [bof]", and in browse mode the names of all records, which it
// reads by walking and then returns to the record it was on.
std::string Snapshot(TDataSet& data) {
  if (!data.GetActive()) {
    return "inactive";
  }
  static const char* const kStates[] = {"inactive", "browse", "edit", "insert"};
  TField& name = *data.FieldByName("Name");
  std::string text = std::string(kStates[static_cast<int>(data.GetState())]) + " " +
                     std::to_string(data.GetRecordCount()) + " @" +
                     std::to_string(data.GetRecNo()) + " " +
                     (name.IsNull() ? "-" : name.GetAsString());
  text += data.GetEof() ? " eof" : "";
  text += data.GetBof() ? " bof" : "";
  if (data.GetState() == TDataSetState::dsBrowse) {
    const TBookmark here = data.GetBookmark();
    text += " [" + Join(Names(data)) + "]";
    if (here.RowId != 0) {
      data.GotoBookmark(here);
    }
  }
  return text;
}

enum class Start { Closed, Empty, Browsing, Editing, Inserting };
enum class Op {
  Open,
  Close,
  First,
  Next,
  Prior,
  Last,
  Append,
  Insert,
  Edit,
  Post,
  Cancel,
  Delete,
  Locate,
  Read,
  Write
};

const char* const kClosed = "error: Cannot perform this operation on a closed dataset";
const char* const kNotEditing = "error: Dataset not in edit or insert mode";
const char* const kEmpty = "error: Cannot perform this operation on an empty dataset";

struct StateCase {
  Start start;
  Op op;
  const char* expected;  // the snapshot afterwards, or "error: " and the message
};

// Browsing stands on bob, the second of ann, bob and cid; Editing has renamed bob to bea;
// Inserting has appended dan.
const StateCase kStateCases[] = {
    {Start::Closed, Op::Open, "browse 3 @1 ann bof [ann bob cid]"},
    {Start::Closed, Op::Close, "inactive"},
    {Start::Closed, Op::First, kClosed},
    {Start::Closed, Op::Next, kClosed},
    {Start::Closed, Op::Prior, kClosed},
    {Start::Closed, Op::Last, kClosed},
    {Start::Closed, Op::Append, kClosed},
    {Start::Closed, Op::Insert, kClosed},
    {Start::Closed, Op::Edit, kClosed},
    {Start::Closed, Op::Post, kClosed},
    {Start::Closed, Op::Cancel, kClosed},
    {Start::Closed, Op::Delete, kClosed},
    {Start::Closed, Op::Locate, kClosed},
    {Start::Closed, Op::Read, kClosed},
    {Start::Closed, Op::Write, kClosed},

    {Start::Empty, Op::Open, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Close, "inactive"},
    {Start::Empty, Op::First, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Next, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Prior, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Last, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Append, "insert 0 @1 -"},
    {Start::Empty, Op::Insert, "insert 0 @1 -"},
    {Start::Empty, Op::Edit, kEmpty},
    {Start::Empty, Op::Post, kNotEditing},
    {Start::Empty, Op::Cancel, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Delete, kEmpty},
    {Start::Empty, Op::Locate, "browse 0 @0 - eof bof [] (not found)"},
    {Start::Empty, Op::Read, "browse 0 @0 - eof bof []"},
    {Start::Empty, Op::Write, kNotEditing},

    {Start::Browsing, Op::Open, "browse 3 @2 bob [ann bob cid]"},
    {Start::Browsing, Op::Close, "inactive"},
    {Start::Browsing, Op::First, "browse 3 @1 ann bof [ann bob cid]"},
    {Start::Browsing, Op::Next, "browse 3 @3 cid [ann bob cid]"},
    {Start::Browsing, Op::Prior, "browse 3 @1 ann [ann bob cid]"},
    {Start::Browsing, Op::Last, "browse 3 @3 cid eof [ann bob cid]"},
    {Start::Browsing, Op::Append, "insert 3 @4 -"},
    {Start::Browsing, Op::Insert, "insert 3 @2 -"},
    {Start::Browsing, Op::Edit, "edit 3 @2 bob"},
    {Start::Browsing, Op::Post, kNotEditing},
    {Start::Browsing, Op::Cancel, "browse 3 @2 bob [ann bob cid]"},
    {Start::Browsing, Op::Delete, "browse 2 @2 cid [ann cid]"},
    {Start::Browsing, Op::Locate, "browse 3 @3 cid [ann bob cid]"},
    {Start::Browsing, Op::Read, "browse 3 @2 bob [ann bob cid]"},
    {Start::Browsing, Op::Write, kNotEditing},

    {Start::Editing, Op::Open, "edit 3 @2 bea"},
    {Start::Editing, Op::Close, "inactive"},
    {Start::Editing, Op::First, "browse 3 @1 ann bof [ann bea cid]"},
    {Start::Editing, Op::Next, "browse 3 @3 cid [ann bea cid]"},
    {Start::Editing, Op::Prior, "browse 3 @1 ann [ann bea cid]"},
    {Start::Editing, Op::Last, "browse 3 @3 cid eof [ann bea cid]"},
    {Start::Editing, Op::Append, "insert 3 @4 -"},
    {Start::Editing, Op::Insert, "insert 3 @2 -"},
    {Start::Editing, Op::Edit, "edit 3 @2 bea"},
    {Start::Editing, Op::Post, "browse 3 @2 bea [ann bea cid]"},
    {Start::Editing, Op::Cancel, "browse 3 @2 bob [ann bob cid]"},
    {Start::Editing, Op::Delete, "browse 2 @2 cid [ann cid]"},
    {Start::Editing, Op::Locate, "browse 3 @3 cid [ann bea cid]"},
    {Start::Editing, Op::Read, "edit 3 @2 bea"},
    {Start::Editing, Op::Write, "edit 3 @2 zed"},

    {Start::Inserting, Op::Open, "insert 3 @4 dan"},
    {Start::Inserting, Op::Close, "inactive"},
    {Start::Inserting, Op::First, "browse 4 @1 ann bof [ann bob cid dan]"},
    {Start::Inserting, Op::Next, "browse 4 @4 dan eof [ann bob cid dan]"},
    {Start::Inserting, Op::Prior, "browse 4 @3 cid [ann bob cid dan]"},
    {Start::Inserting, Op::Last, "browse 4 @4 dan eof [ann bob cid dan]"},
    {Start::Inserting, Op::Append, "insert 4 @5 -"},
    {Start::Inserting, Op::Insert, "insert 4 @4 -"},
    {Start::Inserting, Op::Edit, "insert 3 @4 dan"},
    {Start::Inserting, Op::Post, "browse 4 @4 dan [ann bob cid dan]"},
    {Start::Inserting, Op::Cancel, "browse 3 @2 bob [ann bob cid]"},
    {Start::Inserting, Op::Delete, "browse 3 @2 bob [ann bob cid]"},
    {Start::Inserting, Op::Locate, "browse 4 @3 cid [ann bob cid dan]"},
    {Start::Inserting, Op::Read, "insert 3 @4 dan"},
    {Start::Inserting, Op::Write, "insert 3 @4 zed"},
};

void Prepare(TDataSet& data, Start start) {
  data.Open();
  if (start != Start::Empty) {
    AddPeople(data, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    data.First();
    data.Next();
  }
  switch (start) {
    case Start::Closed:
      data.Close();
      break;
    case Start::Editing:
      data.Edit();
      data.FieldByName("Name")->SetAsString("bea");
      break;
    case Start::Inserting:
      data.Append();
      data.FieldByName("Name")->SetAsString("dan");
      break;
    default:
      break;
  }
}

// Runs `op` and tells what only its result shows (a locate that found nothing).
std::string Apply(TDataSet& data, Op op) {
  const std::map<Op, std::function<void()>> actions = {
      {Op::Open, [&] { data.Open(); }},
      {Op::Close, [&] { data.Close(); }},
      {Op::First, [&] { data.First(); }},
      {Op::Next, [&] { data.Next(); }},
      {Op::Prior, [&] { data.Prior(); }},
      {Op::Last, [&] { data.Last(); }},
      {Op::Append, [&] { data.Append(); }},
      {Op::Insert, [&] { data.Insert(); }},
      {Op::Edit, [&] { data.Edit(); }},
      {Op::Post, [&] { data.Post(); }},
      {Op::Cancel, [&] { data.Cancel(); }},
      {Op::Delete, [&] { data.Delete(); }},
      {Op::Read, [&] { (void)data.FieldByName("Name")->GetAsString(); }},
      {Op::Write, [&] { data.FieldByName("Name")->SetAsString("zed"); }},
  };
  if (op == Op::Locate) {
    return data.Locate("Name", "cid") ? "" : " (not found)";
  }
  actions.at(op)();
  return "";
}

TYPED_TEST(DataSetSuite, EveryOperationInEveryState) {
  int row = 0;
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE("row " + std::to_string(row++) + ": " + c.expected);
    TypeParam kind;
    TDataSet& data = kind.DataSet();
    Prepare(data, c.start);
    const std::string before = Snapshot(data);
    std::string outcome;
    try {
      const std::string note = Apply(data, c.op);
      outcome = Snapshot(data) + note;
    } catch (const EDatabaseError& e) {
      outcome = std::string("error: ") + e.what();
      EXPECT_EQ(Snapshot(data), before) << "a refused operation changed the data set";
    }
    EXPECT_EQ(outcome, c.expected);
  }
}

TYPED_TEST(DataSetSuite, WalksForwardAndBackward) {
  this->OpenWithPeople();
  std::vector<std::string> seen;
  for (this->FData.First(); !this->FData.GetEof(); this->FData.Next()) {
    seen.push_back(std::to_string(this->FData.GetRecNo()) + this->Name().GetAsString() +
                   (this->FData.GetBof() ? "^" : ""));
  }
  EXPECT_EQ(Join(seen), "1ann^ 2bob 3cid");
  seen.clear();
  for (this->FData.Last(); !this->FData.GetBof(); this->FData.Prior()) {
    seen.push_back(std::to_string(this->FData.GetRecNo()) + this->Name().GetAsString() +
                   (this->FData.GetEof() ? "$" : ""));
  }
  EXPECT_EQ(Join(seen), "3cid$ 2bob 1ann");
}

TYPED_TEST(DataSetSuite, DeletingTheLastRecordEndsAWalk) {
  this->OpenWithPeople();
  this->FData.Last();
  this->FData.Delete();
  EXPECT_TRUE(this->FData.GetEof());
  EXPECT_EQ(this->Name().GetAsString(), "bob");
  this->FData.First();
  while (!this->FData.GetEof()) {
    this->FData.Delete();
  }
  EXPECT_TRUE(this->FData.IsEmpty());
  EXPECT_TRUE(this->FData.GetBof());
  this->FData.Close();
  this->FData.Open();
  EXPECT_EQ(this->FData.GetRecordCount(), 0);
}

TYPED_TEST(DataSetSuite, PostedRecordsSurviveReopenInStorageOrder) {
  this->OpenWithPeople();
  this->FData.First();
  this->FData.Insert();
  this->FData.FieldByName("Id")->SetAsInteger(9);
  this->Name().SetAsString("zoe");
  this->FData.FieldByName("Active")->SetAsBoolean(true);
  this->FData.FieldByName("Born")->SetAsString("2001-02-03");
  this->FData.Post();
  EXPECT_EQ(Join(Names(this->FData)), "zoe ann bob cid");  // where it was inserted, while open
  ASSERT_TRUE(this->FData.Locate("Name", "bob"));
  this->FData.Edit();
  this->Name().SetAsString("bea");
  this->FData.Post();
  ASSERT_TRUE(this->FData.Locate("Name", "ann"));
  this->FData.Delete();

  this->FData.Close();
  this->FData.Open();
  EXPECT_EQ(Join(Names(this->FData)), "bea cid zoe");
  ASSERT_TRUE(this->FData.Locate("Name", "zoe"));
  EXPECT_EQ(this->FData.FieldByName("Id")->GetAsInteger(), 9);
  EXPECT_TRUE(this->FData.FieldByName("Active")->GetAsBoolean());
  EXPECT_EQ(this->FData.FieldByName("Born")->GetAsDateTime(), rtl::EncodeDate(2001, 2, 3));
  ASSERT_TRUE(this->FData.Locate("Name", "cid"));
  EXPECT_TRUE(this->FData.FieldByName("Active")->IsNull());
}

TYPED_TEST(DataSetSuite, OldValuesAreTheStoredOnes) {
  this->OpenWithPeople();
  TField& name = this->Name();
  const std::pair<std::function<void()>, const char*> steps[] = {
      {[&] { this->FData.First(); }, "ann/ann"},     {[&] { this->FData.Edit(); }, "ann/ann"},
      {[&] { name.SetAsString("amy"); }, "amy/ann"}, {[&] { this->FData.Post(); }, "amy/amy"},
      {[&] { this->FData.Append(); }, "-/-"},        {[&] { name.SetAsString("dan"); }, "dan/-"},
      {[&] { this->FData.Post(); }, "dan/dan"},
  };
  for (const auto& [step, expected] : steps) {
    SCOPED_TRACE(expected);
    step();
    const auto text = [](const Variant& v) { return v.IsNull() ? "-" : v.AsString(); };
    EXPECT_EQ(text(name.GetAsVariant()) + "/" + text(name.GetOldValue()), expected);
  }
}

struct LocateCase {
  const char* name;
  const char* fields;
  Variant values;
  TLocateOptions options;
  const char* found;  // the name located, or nullptr when nothing is found
};

TYPED_TEST(DataSetSuite, LocatesByValueCaseAndPrefix) {
  this->FData.Open();
  AddPeople(this->FData, {{1, "Ann"}, {2, "bob"}, {3, "Bobby"}, {4, "cid"}});
  ASSERT_TRUE(this->FData.Locate("Name", "cid"));
  this->FData.Edit();
  this->FData.FieldByName("Active")->SetAsBoolean(true);
  this->FData.FieldByName("Born")->SetAsString("1990-05-06");
  this->FData.Post();
  using enum TLocateOption;
  const LocateCase cases[] = {
      {"exact", "Name", "bob", {}, "bob"},
      {"case differs", "Name", "BOB", {}, nullptr},
      {"case-insensitive", "Name", "BOB", {loCaseInsensitive}, "bob"},
      {"no prefix without the option", "Name", "Bo", {}, nullptr},
      {"prefix", "Name", "Bo", {loPartialKey}, "Bobby"},
      {"prefix, any case", "Name", "bo", {loPartialKey, loCaseInsensitive}, "bob"},
      {"integer", "Id", 3, {}, "Bobby"},
      {"integer given as text", "Id", "4", {}, "cid"},
      {"text that is no integer", "Id", "four", {}, nullptr},
      {"Boolean", "Active", true, {}, "cid"},
      {"date as text", "Born", "1990-05-06", {}, "cid"},
      {"Null", "Born", Variant::Null(), {}, "Ann"},
      {"two fields", "Name;Id", rtl::VarArrayOf({"bob", 2}), {}, "bob"},
      {"two fields, blanks around names",
       " Id ; Name ",
       rtl::VarArrayOf({3, "Bobby"}),
       {},
       "Bobby"},
      {"two fields, one differs", "Name;Id", rtl::VarArrayOf({"bob", 3}), {}, nullptr},
      {"one value as an array", "Name", rtl::VarArrayOf({"Ann"}), {}, "Ann"},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    this->FData.Last();
    const bool found = this->FData.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr);
    EXPECT_EQ(this->Name().GetAsString(), c.found != nullptr ? c.found : "cid")
        << "the cursor stays when nothing is found";
  }
}

TYPED_TEST(DataSetSuite, LocateRefusesUnknownFieldsAndMiscountedValues) {
  this->OpenWithPeople();
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { this->FData.Locate("Nope", "x"); }, "Field 'Nope' not found"},
      {[&] { this->FData.Locate("Name;Id", "bob"); }, "Locate needs 2 key value(s) for 'Name;Id'"},
      {[&] {
         this->FData.Locate("Name", rtl::VarArrayOf({"a", "b"}));
       },
       "Locate needs 1 key value(s) for 'Name'"},
  };
  for (const auto& [locate, message] : cases) {
    SCOPED_TRACE(message);
    EXPECT_EQ(ErrorOf(locate), message);
  }
}

TYPED_TEST(DataSetSuite, LocateIndexFollowsPostsAndDeletes) {
  this->OpenWithPeople();
  ASSERT_TRUE(this->FData.Locate("Name", "bob"));  // builds the index
  this->FData.Edit();
  this->Name().SetAsString("bea");
  this->FData.Post();
  EXPECT_FALSE(this->FData.Locate("Name", "bob"));
  EXPECT_TRUE(this->FData.Locate("Name", "bea"));
  this->FData.First();
  this->FData.Insert();
  this->Name().SetAsString("eve");
  this->FData.Post();
  ASSERT_TRUE(this->FData.Locate("Name", "cid"));
  EXPECT_EQ(this->FData.GetRecNo(), 4) << "positions follow the insert before them";
  ASSERT_TRUE(this->FData.Locate("Name", "eve"));
  EXPECT_EQ(this->FData.GetRecNo(), 1);
  this->FData.Delete();
  EXPECT_FALSE(this->FData.Locate("Name", "eve"));
  ASSERT_TRUE(this->FData.Locate("Name", "cid"));
  EXPECT_EQ(this->FData.GetRecNo(), 3);
}

TYPED_TEST(DataSetSuite, LocateFindsTheFirstOfEqualKeys) {
  this->FData.Open();
  AddPeople(this->FData, {{1, "twin"}, {2, "solo"}, {3, "twin"}});
  for (TLocateOptions options : {TLocateOptions{}, TLocateOptions{TLocateOption::loPartialKey}}) {
    this->FData.Last();
    ASSERT_TRUE(this->FData.Locate("Name", "twin", options));
    EXPECT_EQ(this->FData.FieldByName("Id")->GetAsInteger(), 1);
  }
  ASSERT_TRUE(this->FData.Locate("Id", 1));
  this->FData.Delete();
  ASSERT_TRUE(this->FData.Locate("Name", "twin"));
  EXPECT_EQ(this->FData.FieldByName("Id")->GetAsInteger(), 3);
}

// Maps a name to its first letter, so that names beginning alike are one key.
std::string FirstLetter(std::string_view text) {
  return std::string(text.substr(0, 1));
}

TYPED_TEST(DataSetSuite, FindsAnotherRecordsKeyWithoutDisturbingAnEdit) {
  TDataSet& data = this->FData;
  this->OpenWithPeople();
  ASSERT_TRUE(data.Locate("Name", "bob"));
  data.Edit();
  this->Name().SetAsString("bea");
  EXPECT_EQ(data.FindOtherKey("Name", "ann"), "ann");
  EXPECT_EQ(data.FindOtherKey("Name", "Ann"), std::nullopt);
  EXPECT_EQ(data.FindOtherKey("Name", "bob"), std::nullopt) << "the record being edited";
  EXPECT_EQ(data.FindOtherKey("Name", "bea"), std::nullopt) << "what is being typed";
  EXPECT_EQ(data.FindOtherKey("Name", "axe", FirstLetter), "ann");
  EXPECT_EQ(data.FindOtherKey("Name", "bill", FirstLetter), std::nullopt);
  EXPECT_EQ(Snapshot(data), "edit 3 @2 bea") << "nothing moved, nothing was posted";
  data.Post();
  EXPECT_EQ(data.FindOtherKey("Name", "bill", FirstLetter), "bea") << "the index follows posts";
  data.Append();
  this->Name().SetAsString("dan");
  EXPECT_EQ(data.FindOtherKey("Name", "cid"), "cid");
  EXPECT_EQ(data.FindOtherKey("Name", "dan"), std::nullopt);
  data.Cancel();
  ASSERT_TRUE(data.Locate("Name", "ann"));
  data.Delete();
  EXPECT_EQ(data.FindOtherKey("Name", "axe", FirstLetter), std::nullopt)
      << "the index follows deletes";
  EXPECT_EQ(ErrorOf([&] { data.FindOtherKey("Name;Id", "x"); }), "Field 'Name;Id' not found");
}

TYPED_TEST(DataSetSuite, BookmarksReturnToTheirRecordUntilItIsDeleted) {
  this->OpenWithPeople();
  ASSERT_TRUE(this->FData.Locate("Name", "bob"));
  const TBookmark bob = this->FData.GetBookmark();
  this->FData.First();
  this->FData.Insert();
  this->Name().SetAsString("new");
  this->FData.Post();
  this->FData.GotoBookmark(bob);
  EXPECT_EQ(this->Name().GetAsString(), "bob");
  EXPECT_EQ(this->FData.GetRecNo(), 3);
  this->FData.Delete();
  EXPECT_FALSE(this->FData.BookmarkValid(bob));
  EXPECT_EQ(ErrorOf([&] { this->FData.GotoBookmark(bob); }), "Record not found");
  EXPECT_EQ(this->Name().GetAsString(), "cid") << "the cursor stays";
  const TBookmark cid = this->FData.GetBookmark();
  this->FData.Close();
  this->FData.Open();
  EXPECT_FALSE(this->FData.BookmarkValid(cid)) << "bookmarks do not outlive an opening";
}

// Writes the events it receives into a log.
class TEventLog : public rtl::TObject, public TDataSetListener {
 public:
  std::string Log;
  std::function<void(TDataSet&)> OnListener;

  void Bind(TDataSet& data) {
    data.SetBeforePost(TDataSetNotifyEvent(this, &TEventLog::BeforePost));
    data.SetAfterPost(TDataSetNotifyEvent(this, &TEventLog::AfterPost));
    data.SetBeforeDelete(TDataSetNotifyEvent(this, &TEventLog::BeforeDelete));
    data.SetAfterDelete(TDataSetNotifyEvent(this, &TEventLog::AfterDelete));
    data.SetAfterScroll(TDataSetNotifyEvent(this, &TEventLog::AfterScroll));
    data.SetOnNewRecord(TDataSetNotifyEvent(this, &TEventLog::NewRecord));
    data.AddListener(*this);
  }
  void Add(const char* event) {
    Log += Log.empty() ? "" : " ";
    Log += event;
  }
  void BeforePost(TDataSet*) { Add("BeforePost"); }
  void AfterPost(TDataSet*) { Add("AfterPost"); }
  void BeforeDelete(TDataSet*) { Add("BeforeDelete"); }
  void AfterDelete(TDataSet*) { Add("AfterDelete"); }
  void AfterScroll(TDataSet*) { Add("AfterScroll"); }
  void NewRecord(TDataSet*) { Add("OnNewRecord"); }
  void DataSetBeforePost(TDataSet& data) override {
    Add("Listener");
    if (OnListener) {
      OnListener(data);
    }
  }
};

TYPED_TEST(DataSetSuite, EventsComeInTheirOrder) {
  TDataSet& data = this->FData;
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"AfterScroll", [&] { data.Open(); }},
      {"OnNewRecord", [&] { data.Append(); }},
      {"BeforePost Listener AfterPost",
       [&] {
         this->Name().SetAsString("ann");
         data.Post();
       }},
      {"OnNewRecord BeforePost Listener AfterPost",
       [&] {
         AddPeople(data, {{2, "bob"}});
       }},
      {"AfterScroll", [&] { data.First(); }},
      {"AfterScroll", [&] { data.Next(); }},
      {"", [&] { data.Next(); }},  // already on the last record
      {"BeforePost Listener AfterPost",
       [&] {
         data.Edit();
         this->Name().SetAsString("bea");
         data.Post();
       }},
      {"",
       [&] {
         data.Edit();
         data.Cancel();
       }},
      {"AfterScroll", [&] { data.Locate("Name", "ann"); }},
      {"", [&] { data.Locate("Name", "nobody"); }},
      {"BeforeDelete AfterDelete AfterScroll", [&] { data.Delete(); }},
  };
  TEventLog log;
  log.Bind(data);
  for (const auto& [expected, step] : steps) {
    SCOPED_TRACE(expected);
    log.Log.clear();
    step();
    EXPECT_EQ(log.Log, expected);
  }
}

// Refuses to post the name "bad", as a host's BeforePost handler may.
class TRefusingHost : public rtl::TObject {
 public:
  void BeforePost(TDataSet* data) {
    if (data->FieldByName("Name")->GetAsString() == "bad") {
      throw EDatabaseError("refused by the host");
    }
  }
};

TYPED_TEST(DataSetSuite, FailedPostKeepsTheEnteredValues) {
  TDataSet& data = this->FData;
  this->OpenWithPeople();
  TRefusingHost host;
  data.SetBeforePost(TDataSetNotifyEvent(&host, &TRefusingHost::BeforePost));
  // The listener stores names in capitals, as the store stores hashes, and refuses "boom" after
  // having changed it already.
  TEventLog listener;
  listener.OnListener = [](TDataSet& d) {
    TField& name = *d.FieldByName("Name");
    const std::string entered = name.GetAsString();
    name.SetAsString(rtl::UpperCase(entered));
    if (entered == "boom") {
      throw EDatabaseError("refused by the listener");
    }
  };
  data.AddListener(listener);
  const std::pair<const char*, const char*> refusals[] = {{"bad", "refused by the host"},
                                                          {"boom", "refused by the listener"}};
  for (const auto& [entered, message] : refusals) {
    for (const bool inserting : {true, false}) {
      SCOPED_TRACE(std::string(entered) + (inserting ? " inserted" : " edited"));
      if (inserting) {
        data.Append();
      } else {
        ASSERT_TRUE(data.Locate("Name", "bob"));
        data.Edit();
      }
      this->Name().SetAsString(entered);
      EXPECT_EQ(ErrorOf([&] { data.Post(); }), message);
      EXPECT_EQ(data.GetState(), inserting ? TDataSetState::dsInsert : TDataSetState::dsEdit);
      EXPECT_EQ(this->Name().GetAsString(), entered);
      EXPECT_TRUE(data.GetModified());
      data.Cancel();
    }
  }
  data.Append();
  this->Name().SetAsString("dan");
  data.Post();
  EXPECT_EQ(this->Name().GetAsString(), "DAN");
  data.Close();
  data.Open();
  EXPECT_EQ(Join(Names(data)), "ann bob cid DAN");
}

TYPED_TEST(DataSetSuite, NewRecordDefaultsArePostedAndARefusalCancels) {
  TDataSet& data = this->FData;
  this->OpenWithPeople();
  class TDefaults : public rtl::TObject {
   public:
    bool Refuse = false;
    void NewRecord(TDataSet* d) {
      d->FieldByName("Active")->SetAsBoolean(true);
      if (Refuse) {
        throw EDatabaseError("no new records");
      }
    }
  } defaults;
  data.SetOnNewRecord(TDataSetNotifyEvent(&defaults, &TDefaults::NewRecord));
  data.Append();
  EXPECT_FALSE(data.GetModified()) << "defaults alone are not worth posting";
  data.Next();  // cancels the untouched record
  EXPECT_EQ(data.GetRecordCount(), 3);
  data.Append();
  this->Name().SetAsString("dan");
  data.Post();
  EXPECT_TRUE(data.FieldByName("Active")->GetAsBoolean());
  defaults.Refuse = true;
  EXPECT_THROW(data.Append(), EDatabaseError);
  EXPECT_EQ(data.GetState(), TDataSetState::dsBrowse);
  EXPECT_EQ(this->Name().GetAsString(), "dan");
  data.Close();
  data.Open();
  ASSERT_TRUE(data.Locate("Name", "dan"));
  EXPECT_TRUE(data.FieldByName("Active")->GetAsBoolean());
}

TYPED_TEST(DataSetSuite, FieldsAreFoundByNameInColumnOrder) {
  TDataSet& data = this->FData;
  rtl::TStringList names;
  data.GetFieldNames(names);
  EXPECT_EQ(names.GetCommaText(), "Id,Name,Active,Born") << "a closed data set lists them too";
  this->OpenWithPeople();
  names.Clear();
  names.Add("stale");
  data.GetFieldNames(names);
  EXPECT_EQ(names.GetCommaText(), "Id,Name,Active,Born");
  EXPECT_EQ(data.GetFieldCount(), 4);
  EXPECT_EQ(data.FieldByName("nAmE"), data.GetField(1));
  EXPECT_EQ(data.GetField(3)->GetDataType(), TFieldType::ftDate);
  EXPECT_EQ(data.FindField("Nope"), nullptr);
  EXPECT_EQ(ErrorOf([&] { (void)data.FieldByName("Nope"); }), "Field 'Nope' not found");
  EXPECT_THROW((void)data.GetField(4), EDatabaseError);
  TField* kept = data.FieldByName("Name");
  data.Close();
  EXPECT_THROW((void)kept->GetAsString(), EDatabaseError) << "a closed data set has no values";
  data.Open();
  EXPECT_EQ(data.FieldByName("Name"), kept) << "reopening keeps the same fields";
  EXPECT_EQ(kept->GetAsString(), "ann");
}

}  // namespace
}  // namespace db::testing
