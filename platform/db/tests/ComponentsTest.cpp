// The data layer as components: data sources and their references, stored forms that open their
// data sets on load, and listeners that come and go.
#include <gtest/gtest.h>

#include "platform/db/DataSource.h"
#include "platform/db/Registration.h"
#include "platform/db/tests/TestTables.h"
#include "platform/rtl/Streaming.h"

namespace db::testing {
namespace {

// A host form whose published handler a stored data set binds to by name.
class TDataForm : public rtl::TComponent {
  RTL_CLASS(TDataForm)

 public:
  explicit TDataForm(rtl::TComponent* owner) : rtl::TComponent(owner) {}
  int Posts = 0;
  void HandleBeforePost(TDataSet*) { ++Posts; }
};

const rtl::TClassInfo& TDataForm::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TDataForm, rtl::TComponent>("TDataForm")
                                          .Method("HandleBeforePost", &TDataForm::HandleBeforePost);
  return info;
}

TMemDataSet* NewNames(rtl::TComponent* owner) {
  auto* data = new TMemDataSet(owner);
  data->GetFieldDefs().Add("Name", TFieldType::ftString);
  return data;
}

TEST(DataSources, ReportTheStateOfAnEnabledLinkedDataSet) {
  rtl::TComponent owner(nullptr);
  TMemDataSet* data = NewNames(&owner);
  TDataSource source(nullptr);
  const std::pair<std::function<void()>, TDataSetState> steps[] = {
      {[] {}, TDataSetState::dsInactive},
      {[&] { source.SetDataSet(data); }, TDataSetState::dsInactive},
      {[&] { data->Open(); }, TDataSetState::dsBrowse},
      {[&] { data->Append(); }, TDataSetState::dsInsert},
      {[&] { source.SetEnabled(false); }, TDataSetState::dsInactive},
      {[&] { source.SetEnabled(true); }, TDataSetState::dsInsert},
      {[&] { data->Cancel(); }, TDataSetState::dsBrowse},
      {[&] { source.SetDataSet(nullptr); }, TDataSetState::dsInactive},
  };
  int step = 0;
  for (const auto& [act, state] : steps) {
    SCOPED_TRACE("step " + std::to_string(step++));
    act();
    EXPECT_EQ(source.GetState(), state);
  }
}

TEST(DataSources, LoseTheirDataSetWhenItIsDestroyed) {
  for (const bool sameOwner : {true, false}) {
    SCOPED_TRACE(sameOwner ? "same owner" : "another owner");
    rtl::TComponent form(nullptr);
    auto* source = new TDataSource(&form);
    auto other = std::make_unique<rtl::TComponent>(nullptr);
    TMemDataSet* data = NewNames(sameOwner ? &form : other.get());
    source->SetDataSet(data);
    if (sameOwner) {
      delete data;
    } else {
      other.reset();
    }
    EXPECT_EQ(source->GetDataSet(), nullptr);
    EXPECT_EQ(source->GetState(), TDataSetState::dsInactive);
  }
}

class StoredForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterDataClasses();
    rtl::RegisterClass(TDataForm::StaticClassInfo());
  }
  std::string Form() const {
    return "object DataForm: TDataForm\n"
           "  object Store: TSQLiteConnection\n"
           "    DatabaseName = \"" +
           FPeople.Path() +
           "\"\n"
           "  end\n"
           "  object Users: TSQLiteTable\n"
           "    Active = True\n"
           "    BeforePost = HandleBeforePost\n"
           "    Connection = Store\n"
           "    TableName = \"People\"\n"
           "  end\n"
           "  object dsUsers: TDataSource\n"
           "    DataSet = Users\n"
           "  end\n"
           "  object Codes: TMemDataSet\n"
           "    Active = True\n"
           "    FieldDefs = <\n"
           "      item\n"
           "        Name = \"Code\"\n"
           "        DataType = ftInteger\n"
           "      end\n"
           "    >\n"
           "  end\n"
           "end\n";
  }

  SQLiteKind FPeople;  // only for its database file
};

TEST_F(StoredForms, OpenActiveDataSetsOnceLoaded) {
  std::unique_ptr<rtl::TComponent> root = rtl::ReadComponent(Form());
  auto& form = rtl::As<TDataForm>(*root);
  auto& users = rtl::As<TSQLiteTable>(*form.FindComponent("Users"));
  auto& source = rtl::As<TDataSource>(*form.FindComponent("dsUsers"));
  auto& codes = rtl::As<TMemDataSet>(*form.FindComponent("Codes"));
  ASSERT_TRUE(users.GetActive());
  EXPECT_EQ(&rtl::As<TSQLiteConnection>(*form.FindComponent("Store")), users.GetConnection());
  EXPECT_EQ(source.GetDataSet(), &users);
  EXPECT_EQ(source.GetState(), TDataSetState::dsBrowse);
  ASSERT_TRUE(codes.GetActive());
  EXPECT_EQ(codes.FieldByName("Code")->GetDataType(), TFieldType::ftInteger);

  AddPeople(users, {{1, "ann"}});
  EXPECT_EQ(form.Posts, 1) << "the stored handler runs before the post";

  const std::string written = rtl::WriteComponent(form);
  for (const char* line : {"Active = True", "BeforePost = HandleBeforePost", "Connection = Store",
                           "TableName = \"People\"", "DataSet = Users", "DataType = ftInteger"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << " missing in\n" << written;
  }
  EXPECT_EQ(written.find("Enabled"), std::string::npos) << "defaults are not written";

  delete &users;
  EXPECT_EQ(source.GetDataSet(), nullptr);
}

TEST_F(StoredForms, AFailingOpenFailsTheRead) {
  std::string text = Form();
  const std::string table = "TableName = \"People\"";
  text.replace(text.find(table), table.size(), "TableName = \"Missing\"");
  EXPECT_EQ(ErrorOf([&] { (void)rtl::ReadComponent(text); }), "no such table: Missing");
}

// Counts the posts it sees.
class TCountingListener : public TDataSetListener {
 public:
  int Posts = 0;
  void DataSetBeforePost(TDataSet&) override { ++Posts; }
};

TEST(Listeners, StopWhenEitherSideIsDestroyed) {
  TMemDataSet first(nullptr);
  first.GetFieldDefs().Add("Name", TFieldType::ftString);
  first.Open();
  auto second = std::make_unique<TMemDataSet>(nullptr);
  second->GetFieldDefs().Add("Name", TFieldType::ftString);
  second->Open();
  auto listener = std::make_unique<TCountingListener>();
  first.AddListener(*listener);
  first.AddListener(*listener);  // once is enough
  second->AddListener(*listener);
  first.Append();
  first.Post();
  second->Append();
  second->Post();
  EXPECT_EQ(listener->Posts, 2);
  second.reset();  // the listener forgets it
  first.RemoveListener(*listener);
  first.Append();
  first.Post();
  EXPECT_EQ(listener->Posts, 2);
  first.AddListener(*listener);
  listener.reset();  // the data set forgets it
  first.Append();
  first.Post();
  EXPECT_EQ(first.GetRecordCount(), 3);
}

}  // namespace
}  // namespace db::testing
