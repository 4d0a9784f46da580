// The cursor and the state machine, run over every data-set kind (memory, SQLite, PostgreSQL):
// every operation in every state with its result or error, walking, lookup, bookmarks, events,
// listeners and persistence; then what another connection commits, over SQLite and PostgreSQL,
// and for SQLite, when other writers' commits show and which of their changes refuse ours.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

using rtl::Variant;

template <class Kind>
class DataSetSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Kind::Available()) {
      GTEST_SKIP() << "no PostgreSQL server: IWSEC_PG is not set";
    }
  }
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
using Kinds = ::testing::Types<MemKind, SQLiteKind, PgKind>;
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
  Refresh,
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
    {Start::Closed, Op::Refresh, kClosed},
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
    {Start::Empty, Op::Refresh, "browse 0 @0 - eof bof []"},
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
    {Start::Browsing, Op::Refresh, "browse 3 @2 bob [ann bob cid]"},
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
    {Start::Editing, Op::Refresh, "edit 3 @2 bea"},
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
    {Start::Inserting, Op::Refresh, "insert 3 @4 dan"},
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
      {Op::Refresh, [&] { data.Refresh(); }},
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
  EXPECT_EQ(this->FData.GetRecNo(), 1) << "a record being inserted stands where it was inserted";
  this->FData.Post();
  EXPECT_EQ(Join(Names(this->FData)), "ann bob cid zoe") << "once posted, in storage order";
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
  ASSERT_TRUE(this->FData.Locate("Name", "eve"));
  EXPECT_EQ(this->FData.GetRecNo(), 4);
  ASSERT_TRUE(this->FData.Locate("Name", "ann"));
  this->FData.Delete();
  EXPECT_FALSE(this->FData.Locate("Name", "ann"));
  ASSERT_TRUE(this->FData.Locate("Name", "cid"));
  EXPECT_EQ(this->FData.GetRecNo(), 2) << "positions follow the delete before them";
  ASSERT_TRUE(this->FData.Locate("Name", "eve"));
  this->FData.Delete();
  EXPECT_FALSE(this->FData.Locate("Name", "eve"));
  EXPECT_TRUE(this->FData.Locate("Name", "bea"));
  EXPECT_EQ(this->FData.GetRecNo(), 1);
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

TYPED_TEST(DataSetSuite, LooksUpStoredValuesWithoutMovingOrDisturbingAnEdit) {
  TDataSet& data = this->FData;
  this->OpenWithPeople();
  ASSERT_TRUE(data.Locate("Name", "bob"));
  data.Edit();
  this->Name().SetAsString("bea");
  EXPECT_EQ(data.Lookup("Name", "cid", "Id").AsInteger(), 3);
  EXPECT_EQ(data.Lookup("Id", 2, "Name").AsString(), "bob") << "the edited record as stored";
  EXPECT_TRUE(data.Lookup("Name", "bea", "Id").IsNull()) << "what is being typed";
  EXPECT_TRUE(data.Lookup("Id", "not a number", "Name").IsNull());
  EXPECT_EQ(data.Lookup("Name;Id", rtl::VarArrayOf({"ann", 1}), "Id").AsInteger(), 1);
  EXPECT_EQ(Snapshot(data), "edit 3 @2 bea") << "nothing moved, nothing was posted";
  data.Post();
  EXPECT_EQ(data.Lookup("Name", "bea", "Id").AsInteger(), 2) << "the index follows posts";
  EXPECT_EQ(ErrorOf([&] { data.Lookup("Name", "ann", "Age"); }), "Field 'Age' not found");
}

TYPED_TEST(DataSetSuite, BookmarksReturnToTheirRecordUntilItIsDeleted) {
  this->OpenWithPeople();
  ASSERT_TRUE(this->FData.Locate("Name", "bob"));
  const TBookmark bob = this->FData.GetBookmark();
  this->FData.First();
  this->FData.Delete();
  AddPeople(this->FData, {{4, "dan"}});
  this->FData.GotoBookmark(bob);
  EXPECT_EQ(this->Name().GetAsString(), "bob");
  EXPECT_EQ(this->FData.GetRecNo(), 1);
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

TYPED_TEST(DataSetSuite, StorageVersionChangesWithEveryWriteAndNothingElse) {
  TDataSet& data = this->FData;
  this->OpenWithPeople();
  uint64_t seen = data.GetStorageVersion();
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"", [&] { (void)Names(data); }},
      {"", [&] { data.Locate("Name", "bob"); }},
      {"", [&] { data.Refresh(); }},
      {"",
       [&] {
         data.Edit();
         data.Cancel();
       }},
      {"changed",
       [&] {
         data.Edit();
         this->Name().SetAsString("bea");
         data.Post();
       }},
      {"changed", [&] { data.Delete(); }},
      {"changed",
       [&] {
         AddPeople(data, {{4, "dan"}});
       }},
      {"", [&] { data.Close(); }},
  };
  for (const auto& [changes, step] : steps) {
    SCOPED_TRACE(std::string(changes) + " step");
    step();
    const uint64_t now = data.GetStorageVersion();
    EXPECT_EQ(now != seen, std::string(changes) == "changed");
    seen = now;
  }
}

// ---------------------------------------------------------------------------------------------
// What another connection to the same database commits, over SQLite and PostgreSQL: seen at the
// next check, catching up on the changed rows only.

// A second connection to a kind's database, and what the tests make it do.
template <class Kind>
struct SecondConnection;

template <>
struct SecondConnection<SQLiteKind> {
  static constexpr int64_t kJournalWindow = TSQLiteStore::kJournalWindow;
  static constexpr const char* kInsertFirst =
      "INSERT INTO \"People\" (rowid, \"Id\", \"Name\") VALUES (0, 0, 'abe')";

  explicit SecondConnection(SQLiteKind& kind) { Connection.SetDatabaseName(kind.Path()); }
  // Every commit is seen at the next check.
  void AwaitSeen() {}
  // Runs `sql` with the table's journal triggers taken away meanwhile, in one transaction.
  void BehindTheJournal(const std::string& sql) {
    Connection.StartTransaction();
    const TRows triggers = Connection.Query(
        "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'People'");
    for (const auto& trigger : triggers) {
      Connection.ExecSQL("DROP TRIGGER " + QuoteIdentifier(trigger[0].AsString()));
    }
    Connection.ExecSQL(sql);
    for (const auto& trigger : triggers) {
      Connection.ExecSQL(trigger[1].AsString());
    }
    Connection.Commit();
  }

  TSQLiteConnection Connection{nullptr};
};

template <>
struct SecondConnection<PgKind> {
  static constexpr int64_t kJournalWindow = TPgConnection::kJournalWindow;
  static constexpr const char* kInsertFirst =
      "INSERT INTO \"People\" (row_id, \"Id\", \"Name\") OVERRIDING SYSTEM VALUE "
      "VALUES (0, 0, 'abe')";

  explicit SecondConnection(PgKind& kind) : Ours(kind.Connection()) {
    kind.Database().Configure(Connection);
  }
  // A commit is seen at the first check after its announcement arrived.
  void AwaitSeen() { ASSERT_TRUE(Ours.AwaitAnnouncement(60000)); }
  void BehindTheJournal(const std::string& sql) { ChangeBehindTheJournal(Connection, sql); }

  TPgConnection& Ours;
  TPgConnection Connection{nullptr};
};

template <class Kind>
class OtherConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Kind::Available()) {
      GTEST_SKIP() << "no PostgreSQL server: IWSEC_PG is not set";
    }
    Data.Open();
    AddPeople(Data, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    Data.Locate("Name", "bob");
    Other = std::make_unique<SecondConnection<Kind>>(FKind);
  }
  // Commits `sql` on the other connection and waits until this one can see it.
  void Commit(const std::string& sql, const std::vector<Variant>& params = {}) {
    Other->Connection.ExecSQL(sql, params);
    Other->AwaitSeen();
  }

  Kind FKind;
  TDataSet& Data = FKind.DataSet();
  std::unique_ptr<SecondConnection<Kind>> Other;
};

using ConnectedKinds = ::testing::Types<SQLiteKind, PgKind>;
TYPED_TEST_SUITE(OtherConnections, ConnectedKinds, KindNames);

TYPED_TEST(OtherConnections, InsertsUpdatesAndDeletesShowAtTheNextCheck) {
  struct Case {
    const char* change;
    std::string sql;
    const char* expected;  // the snapshot after the check
  };
  const Case cases[] = {
      {"insert", "INSERT INTO \"People\" (\"Id\", \"Name\") VALUES (4, 'dan')",
       "browse 4 @2 bob [ann bob cid dan]"},
      {"insert before every row", SecondConnection<TypeParam>::kInsertFirst,
       "browse 4 @3 bob [abe ann bob cid]"},
      {"update", "UPDATE \"People\" SET \"Name\" = 'cy' WHERE \"Name\" = 'cid'",
       "browse 3 @2 bob [ann bob cy]"},
      {"update of the current record", "UPDATE \"People\" SET \"Name\" = 'bo' WHERE \"Id\" = 2",
       "browse 3 @2 bo [ann bo cid]"},
      {"delete", "DELETE FROM \"People\" WHERE \"Name\" = 'ann'", "browse 2 @1 bob [bob cid]"},
      {"delete of the current record", "DELETE FROM \"People\" WHERE \"Name\" = 'bob'",
       "browse 2 @2 cid [ann cid]"},
      {"all three in one transaction",
       "BEGIN; DELETE FROM \"People\" WHERE \"Name\" = 'ann'; UPDATE \"People\" SET \"Name\" = "
       "'cy' WHERE \"Name\" = 'cid'; INSERT INTO \"People\" (\"Id\", \"Name\") VALUES (4, 'dan'); "
       "COMMIT",
       "browse 3 @1 bob [bob cy dan]"},
      {"a statement that changes nothing", "UPDATE \"People\" SET \"Name\" = 'x' WHERE 1 = 0",
       "browse 3 @2 bob [ann bob cid]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TypeParam kind;
    TDataSet& data = kind.DataSet();
    data.Open();
    AddPeople(data, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    ASSERT_TRUE(data.Locate("Name", "bob"));
    SecondConnection<TypeParam> other(kind);
    other.Connection.ExecSQL(c.sql);
    EXPECT_EQ(data.GetRecordCount(), 3) << "nothing changes before a check";
    if (std::string(c.change) != "a statement that changes nothing") {
      other.AwaitSeen();
    }
    data.Refresh();
    EXPECT_EQ(Snapshot(data), c.expected);
  }
}

TYPED_TEST(OtherConnections, OnlyTheJournalledRowsAreReadAgain) {
  this->Other->BehindTheJournal("UPDATE \"People\" SET \"Name\" = 'unseen' WHERE \"Id\" = 1");
  this->Commit("UPDATE \"People\" SET \"Name\" = 'cy' WHERE \"Id\" = 3");
  this->Data.Refresh();
  EXPECT_EQ(Snapshot(this->Data), "browse 3 @2 bob [ann bob cy]")
      << "ann's row was not journalled, so it was not read again";
  this->Commit("UPDATE \"People\" SET \"Active\" = TRUE WHERE \"Id\" = 1");
  this->Data.Refresh();
  EXPECT_EQ(Snapshot(this->Data), "browse 3 @2 bob [unseen bob cy]");
  EXPECT_TRUE(this->Data.Locate("Name", "unseen")) << "the index follows a re-read row";
}

TYPED_TEST(OtherConnections, TheJournalStaysBoundedAndReadersBehindItReadAnew) {
  const int64_t window = SecondConnection<TypeParam>::kJournalWindow;
  this->Commit(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
      "INSERT INTO \"People\" (\"Id\", \"Name\") SELECT 100 + i, 'p' || i FROM n",
      {window + 100});
  EXPECT_LE(this->Other->Connection.Query("SELECT count(*) FROM dataset_changes")[0][0].AsInteger(),
            window);
  this->Data.Refresh();
  EXPECT_EQ(this->Data.GetRecordCount(), window + 103);
  EXPECT_EQ(this->Data.FieldByName("Name")->GetAsString(), "bob");
  this->Commit("UPDATE \"People\" SET \"Name\" = 'last' WHERE \"Id\" = 100 + ?1", {window + 100});
  this->Data.Last();
  EXPECT_EQ(this->Data.FieldByName("Name")->GetAsString(), "last");
}

// ---------------------------------------------------------------------------------------------
// What other writers commit. SQLite only: nothing but the data set itself writes a memory table.

// Runs `action` before every delete of the data set it is bound to.
class TBeforeDelete : public rtl::TObject {
 public:
  std::function<void()> Action;
  void Run(TDataSet*) {
    if (Action) {
      Action();
    }
  }
};

// The people ann, bob and cid, shown with the cursor on bob, and a second connection to the same
// file: another user.
struct SharedPeople {
  SharedPeople() {
    Other.SetDatabaseName(Kind.Path());
    Data.Open();
    AddPeople(Data, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    Data.Locate("Name", "bob");
  }
  std::vector<std::string> Stored(const std::string& sql) const { return Query(Kind.Path(), sql); }

  SQLiteKind Kind;
  TDataSet& Data = Kind.DataSet();
  TSQLiteConnection Other{nullptr};
};

const char* const kTheirChanges =
    "DELETE FROM People WHERE Name = 'ann'; UPDATE People SET Name = 'cy' WHERE Name = 'cid'; "
    "INSERT INTO People (Id, Name) VALUES (4, 'dan')";

TEST(OtherWriters, ShowAtEveryOperationThatCatchesUp) {
  struct Case {
    const char* op;
    std::function<void(SharedPeople&)> run;
    const char* expected;  // the snapshot after it
  };
  const Case cases[] = {
      {"Refresh", [](SharedPeople& t) { t.Data.Refresh(); }, "browse 3 @1 bob [bob cy dan]"},
      {"the connection's CatchUp", [](SharedPeople& t) { t.Kind.Connection().CatchUp(); },
       "browse 3 @1 bob [bob cy dan]"},
      {"First", [](SharedPeople& t) { t.Data.First(); }, "browse 3 @1 bob bof [bob cy dan]"},
      {"Last", [](SharedPeople& t) { t.Data.Last(); }, "browse 3 @3 dan eof [bob cy dan]"},
      {"Locate", [](SharedPeople& t) { ASSERT_TRUE(t.Data.Locate("Name", "cy")); },
       "browse 3 @2 cy [bob cy dan]"},
      {"Edit", [](SharedPeople& t) { t.Data.Edit(); }, "edit 3 @1 bob"},
      {"Delete", [](SharedPeople& t) { t.Data.Delete(); }, "browse 2 @1 cy [cy dan]"},
      {"Open",
       [](SharedPeople& t) {
         t.Data.Close();
         t.Data.Open();
       },
       "browse 3 @1 bob bof [bob cy dan]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    SharedPeople t;
    t.Other.ExecSQL(kTheirChanges);
    c.run(t);
    EXPECT_EQ(Snapshot(t.Data), c.expected);
  }
}

TEST(OtherWriters, AWalkSeesOneVersion) {
  SharedPeople t;
  std::vector<std::string> walked;
  t.Data.First();
  walked.push_back(t.Data.FieldByName("Name")->GetAsString());
  t.Other.ExecSQL(kTheirChanges);
  for (t.Data.Next(); !t.Data.GetEof(); t.Data.Next()) {
    walked.push_back(t.Data.FieldByName("Name")->GetAsString());
    EXPECT_EQ(t.Data.GetRecordCount(), 3);
  }
  EXPECT_EQ(Join(walked), "ann bob cid");
  EXPECT_EQ(Join(Names(t.Data)), "bob cy dan") << "the next walk starts at First";
}

TEST(OtherWriters, TheCursorAndBookmarksFollowTheirRecord) {
  SharedPeople t;
  ASSERT_TRUE(t.Data.Locate("Name", "cid"));
  const TBookmark cid = t.Data.GetBookmark();
  ASSERT_TRUE(t.Data.Locate("Name", "ann"));
  const TBookmark ann = t.Data.GetBookmark();
  t.Other.ExecSQL("INSERT INTO People (rowid, Id, Name) VALUES (0, 0, 'abe')");
  t.Other.ExecSQL("UPDATE People SET Active = 1 WHERE Name = 'ann'");
  t.Data.Refresh();
  EXPECT_EQ(Snapshot(t.Data), "browse 4 @2 ann [abe ann bob cid]");
  t.Other.ExecSQL(kTheirChanges);
  t.Data.Refresh();
  EXPECT_EQ(Snapshot(t.Data), "browse 4 @2 bob [abe bob cy dan]") << "ann is gone: the one after";
  EXPECT_FALSE(t.Data.BookmarkValid(ann));
  t.Data.GotoBookmark(cid);
  EXPECT_EQ(Snapshot(t.Data), "browse 4 @3 cy [abe bob cy dan]");
}

TEST(OtherWriters, PendingRecordsKeepWhatWasTyped) {
  SharedPeople t;
  struct Pending {
    const char* kind;
    std::function<void()> start;
    int added;  // records the post shows besides those before: the other's, and an insert
  };
  const Pending pending[] = {
      {"edit", [&] { t.Data.Edit(); }, 1},
      {"insert", [&] { t.Data.Append(); }, 2},
  };
  int other = 0;
  for (const auto& [kind, start, added] : pending) {
    SCOPED_TRACE(kind);
    const int before = t.Data.GetRecordCount();
    start();
    t.Data.FieldByName("Name")->SetAsString("typed");
    t.Other.ExecSQL("INSERT INTO People (Name) VALUES (?1)", {"other" + std::to_string(++other)});
    t.Data.Refresh();
    t.Kind.Connection().CatchUp();
    EXPECT_EQ(t.Data.FieldByName("Name")->GetAsString(), "typed");
    EXPECT_EQ(t.Data.GetRecordCount(), before);
    t.Data.Post();
    EXPECT_EQ(t.Data.FieldByName("Name")->GetAsString(), "typed") << "the post shows its record";
    EXPECT_EQ(t.Data.GetRecordCount(), before + added) << "and catches up";
  }
  EXPECT_EQ(Join(Names(t.Data)), "ann typed cid other1 other2 typed");
}

TEST(OtherWriters, ConcurrentEditsAreRefusedNotLost) {
  struct Conflict {
    const char* title;
    const char* theirs;   // committed after this data set read bob, before it writes
    bool deletes;         // this data set deletes bob; otherwise it renames bob to bea
    const char* outcome;  // the error, or "posted"
    const char* stored;   // bob's row (Id 2) afterwards: name and Active, or "gone"
  };
  const char* const changed = "Record not found or changed by another user";
  const Conflict conflicts[] = {
      {"both rename", "UPDATE People SET Name = 'bobby' WHERE Id = 2", false, changed,
       "bobby|null"},
      {"they set another column", "UPDATE People SET Active = 1 WHERE Id = 2", false, "posted",
       "bea|1"},
      {"they delete, we edit", "DELETE FROM People WHERE Id = 2", false, changed, "gone"},
      {"they rename, we delete", "UPDATE People SET Name = 'bobby' WHERE Id = 2", true, changed,
       "bobby|null"},
      {"they set another column, we delete", "UPDATE People SET Active = 0 WHERE Id = 2", true,
       changed, "bob|0"},
      {"they delete, we delete", "DELETE FROM People WHERE Id = 2", true, changed, "gone"},
      {"nobody else", "SELECT 1", true, "posted", "gone"},
  };
  for (const Conflict& c : conflicts) {
    SCOPED_TRACE(c.title);
    SharedPeople t;
    TBeforeDelete before;
    t.Data.SetBeforeDelete(TDataSetNotifyEvent(&before, &TBeforeDelete::Run));
    std::string outcome;
    if (c.deletes) {
      before.Action = [&] { t.Other.ExecSQL(c.theirs); };
      outcome = ErrorOf([&] { t.Data.Delete(); });
      EXPECT_EQ(t.Data.GetState(), TDataSetState::dsBrowse);
    } else {
      t.Data.Edit();
      t.Data.FieldByName("Name")->SetAsString("bea");
      t.Other.ExecSQL(c.theirs);
      outcome = ErrorOf([&] { t.Data.Post(); });
      EXPECT_EQ(t.Data.FieldByName("Name")->GetAsString(), "bea") << "as typed, or as posted";
    }
    EXPECT_EQ(outcome == "no error" ? "posted" : outcome, c.outcome);
    const auto rows = t.Stored("SELECT Name, Active FROM People WHERE Id = 2");
    EXPECT_EQ(rows.empty() ? "gone" : rows[0], c.stored);
    if (std::string(c.outcome) == "posted" && !c.deletes) {
      EXPECT_TRUE(t.Data.FieldByName("Active")->GetAsBoolean()) << "the record shows theirs too";
    }
  }
}

TEST(OtherWriters, EditAndDeleteOfARecordGoneElsewhereRaise) {
  for (const bool deletes : {false, true}) {
    SCOPED_TRACE(deletes ? "Delete" : "Edit");
    SharedPeople t;
    t.Other.ExecSQL("DELETE FROM People WHERE Name = 'bob'");
    EXPECT_EQ(ErrorOf([&] { deletes ? t.Data.Delete() : t.Data.Edit(); }),
              "Record not found or changed by another user");
    EXPECT_EQ(Snapshot(t.Data), "browse 2 @2 cid [ann cid]") << "nothing else was touched";
  }
}

TEST(OtherWriters, OwnConnectionsCascadesShow) {
  SharedPeople t;
  TSQLiteConnection& connection = t.Kind.Connection();
  connection.ExecSQL(
      "CREATE TABLE Owners (Id INTEGER PRIMARY KEY, Name TEXT);"
      "CREATE TABLE Pets (Owner INTEGER REFERENCES Owners (Id) ON DELETE CASCADE ON UPDATE "
      "CASCADE, Name TEXT);"
      "INSERT INTO Owners VALUES (1, 'ann'), (2, 'bob');"
      "INSERT INTO Pets VALUES (1, 'rex'), (2, 'tom'), (2, 'kit')");
  TSQLiteTable owners(nullptr);
  TSQLiteTable pets(nullptr);
  for (auto [table, name] : {std::pair{&owners, "Owners"}, std::pair{&pets, "Pets"}}) {
    table->SetConnection(&connection);
    table->SetTableName(name);
    table->Open();
  }
  const auto petsShown = [&] {
    std::string shown;
    for (pets.First(); !pets.GetEof(); pets.Next()) {
      shown.append(shown.empty() ? "" : " ")
          .append(pets.FieldByName("Owner")->GetAsString() + ":" +
                  pets.FieldByName("Name")->GetAsString());
    }
    return shown;
  };
  EXPECT_EQ(petsShown(), "1:rex 2:tom 2:kit");
  ASSERT_TRUE(owners.Locate("Name", "ann"));
  owners.Edit();
  owners.FieldByName("Id")->SetAsInteger(7);
  owners.Post();
  EXPECT_EQ(petsShown(), "7:rex 2:tom 2:kit");
  ASSERT_TRUE(owners.Locate("Name", "bob"));
  owners.Delete();
  EXPECT_EQ(petsShown(), "7:rex");
}

TEST(OtherWriters, VersionsArePerTable) {
  SharedPeople t;
  TSQLiteConnection& connection = t.Kind.Connection();
  connection.ExecSQL("CREATE TABLE Audit (Line TEXT)");
  TSQLiteTable audit(nullptr);
  audit.SetConnection(&connection);
  audit.SetTableName("Audit");
  const uint64_t people = t.Data.GetStorageVersion();
  const uint64_t lines = audit.GetStorageVersion();
  t.Other.ExecSQL("INSERT INTO Audit VALUES ('signed in')");
  EXPECT_EQ(t.Data.GetStorageVersion(), people) << "another table's change";
  EXPECT_NE(audit.GetStorageVersion(), lines);
  t.Other.ExecSQL("UPDATE People SET Active = 1 WHERE Name = 'cid'");
  EXPECT_NE(t.Data.GetStorageVersion(), people);
  t.Other.StartTransaction();
  t.Other.ExecSQL("DELETE FROM People");
  const uint64_t beforeRollback = t.Data.GetStorageVersion();
  t.Other.Rollback();
  EXPECT_EQ(t.Data.GetStorageVersion(), beforeRollback) << "nothing was committed";
}

TEST(OtherWriters, InsideTheHostsTransactionOwnPostsShowAndARollbackIsUndone) {
  SharedPeople t;
  TSQLiteConnection& connection = t.Kind.Connection();
  for (const bool commits : {false, true}) {
    SCOPED_TRACE(commits ? "commit" : "rollback");
    connection.StartTransaction();
    t.Data.Edit();
    t.Data.FieldByName("Name")->SetAsString(commits ? "kept" : "undone");
    t.Data.Post();
    AddPeople(t.Data, {{5, "eve"}});
    EXPECT_EQ(Join(Names(t.Data)), commits ? "ann kept cid eve" : "ann undone cid eve");
    commits ? connection.Commit() : connection.Rollback();
    t.Data.Refresh();
    EXPECT_EQ(Join(Names(t.Data)), commits ? "ann kept cid eve" : "ann bob cid");
    ASSERT_TRUE(t.Data.Locate("Id", 2));
  }
  EXPECT_EQ(t.Stored("SELECT Name FROM People ORDER BY rowid"),
            (std::vector<std::string>{"ann", "kept", "cid", "eve"}));
}

// Another process on the same file. It is forked before this process opens the database, as
// SQLite's locks do not survive a fork, and makes its change when told to.
TEST(OtherProcesses, TheirCommitsShowToo) {
  TempDir dir;
  const std::string path = dir.File("shared.db");
  int toChild[2];
  int toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char go = 0;
    if (read(toChild[0], &go, 1) != 1) {
      _exit(2);
    }
    TSQLiteConnection other(nullptr);
    other.SetDatabaseName(path);
    other.ExecSQL(kTheirChanges);
    _exit(write(toParent[1], &go, 1) == 1 ? 0 : 3);
  }
  {
    TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(path);
    connection.ExecSQL("CREATE TABLE People (Id INTEGER, Name TEXT, Active BOOLEAN, Born DATE)");
    TSQLiteTable people(nullptr);
    people.SetConnection(&connection);
    people.SetTableName("People");
    people.Open();
    AddPeople(people, {{1, "ann"}, {2, "bob"}, {3, "cid"}});
    ASSERT_TRUE(people.Locate("Name", "bob"));
    char go = 1;
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    ASSERT_EQ(read(toParent[0], &go, 1), 1);
    people.Refresh();
    EXPECT_EQ(Snapshot(people), "browse 3 @1 bob [bob cy dan]");
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace db::testing
