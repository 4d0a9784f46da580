// Who holds what and why, on a small store of each kind: a grant of one's own, through one group,
// through two, both at once, a disabled user, a membership of a group without grants, and a user
// holding nothing; and whether a user holds one permission, as a permission check asks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AccessReview.h"
#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

// "Write: own, Staff": a holding's name and its sources, own first.
std::string Describe(const THolding& holding) {
  std::string text = holding.Name + ":";
  const char* separator = " ";
  if (holding.Own) {
    text += " own";
    separator = ", ";
  }
  for (const std::string& group : holding.Groups) {
    text += separator + group;
    separator = ", ";
  }
  return text;
}

std::vector<std::string> Describe(const std::vector<THolding>& holdings) {
  std::vector<std::string> lines;
  for (const THolding& holding : holdings) {
    lines.push_back(Describe(holding));
  }
  return lines;
}

struct Answer {
  const char* Name;  // the user or permission asked about
  std::vector<std::string> Holdings;
};

const Answer kPermissionsOf[] = {
    {"alice", {"Read: own"}},
    {"bob", {"Write: Staff"}},
    {"carol", {"Publish: Editors", "Write: Editors, Staff"}},
    {"dave", {"Write: own, Staff"}},
    {"erin", {"Read: own"}},
    {"frank", {}},
    {"gina", {}},
    {"nobody", {}},
};

const Answer kHoldersOf[] = {
    {"Read", {"alice: own", "erin: own"}},
    {"Write", {"bob: Staff", "carol: Editors, Staff", "dave: own, Staff"}},
    {"Publish", {"carol: Editors"}},
    {"Unused", {}},
    {"Nothing", {}},
};

template <class Store>
class AccessReview : public StoreTest<Store> {
 protected:
  void Prepare() override {
    TStoreRows rows = this->Rows();
    // Only those who sign in below get a password: hashing one takes a while.
    for (const char* user : {"gina", "alice", "dave", "frank"}) {
      rows.AddUser(user);
    }
    rows.AddUser("bob", kGoodPassword);
    rows.AddUser("carol", kGoodPassword);
    rows.AddUser("erin", "", false);
    for (const char* group : {"Staff", "Editors", "Empty"}) {
      rows.AddGroup(group);
    }
    for (const char* permission : {"Read", "Write", "Publish", "Unused"}) {
      rows.AddPermission(permission);
    }
    rows.AddGrantRow("alice", "Read");
    rows.AddGrantRow("dave", "Write");
    rows.AddGrantRow("erin", "Read");
    rows.AddGroupGrantRow("Staff", "Write");
    rows.AddGroupGrantRow("Editors", "Write");
    rows.AddGroupGrantRow("Editors", "Publish");
    rows.AddMemberRow("bob", "Staff");
    rows.AddMemberRow("carol", "Staff");
    rows.AddMemberRow("carol", "Editors");
    rows.AddMemberRow("dave", "Staff");
    rows.AddMemberRow("frank", "Empty");
  }
  TCommittedStore& Committed() { return this->Manager().CommittedStore(); }
};
TYPED_TEST_SUITE(AccessReview, StoreKinds, StoreKindNames);

TYPED_TEST(AccessReview, TellsWhetherEachUserHoldsEachPermission) {
  for (const Answer& answer : kPermissionsOf) {
    for (const char* permission : {"Read", "Write", "Publish", "Unused", "Nothing"}) {
      const std::string prefix = std::string(permission) + ":";
      const bool listed =
          std::any_of(answer.Holdings.begin(), answer.Holdings.end(),
                      [&](const std::string& holding) { return holding.starts_with(prefix); });
      EXPECT_EQ(this->Committed().Holds(answer.Name, permission), listed)
          << answer.Name << ", " << permission;
    }
  }
}

TYPED_TEST(AccessReview, GivesEachUsersPermissionsWithTheirSources) {
  for (const Answer& answer : kPermissionsOf) {
    EXPECT_EQ(Describe(EffectivePermissionsOf(this->Committed(), answer.Name)), answer.Holdings)
        << answer.Name;
  }
}

TYPED_TEST(AccessReview, GivesEachPermissionsHoldersWithTheirSources) {
  for (const Answer& answer : kHoldersOf) {
    EXPECT_EQ(Describe(HoldersOf(this->Committed(), answer.Name)), answer.Holdings) << answer.Name;
  }
}

TYPED_TEST(AccessReview, ReviewsEveryUserInOrderAsAskedOneByOne) {
  std::vector<std::string> reviewed;
  ForEachUserReview(
      this->Committed(), [&](const TUserActivity& user, const std::vector<THolding>& holdings) {
        reviewed.push_back(user.Name);
        EXPECT_EQ(user.Enabled, user.Name != "erin") << user.Name;
        EXPECT_EQ(holdings, EffectivePermissionsOf(this->Committed(), user.Name)) << user.Name;
      });
  EXPECT_EQ(reviewed,
            (std::vector<std::string>{"alice", "bob", "carol", "dave", "erin", "frank", "gina"}));
}

TYPED_TEST(AccessReview, ShowsEachUsersSignInsAndLastAccess) {
  ASSERT_TRUE(this->Manager().Login("bob", kGoodPassword));
  ASSERT_TRUE(this->Manager().Login("bob", kGoodPassword));
  const rtl::TDateTime before = rtl::Now();
  ASSERT_TRUE(this->Manager().Login("carol", kGoodPassword));
  const rtl::TDateTime after = rtl::Now();
  std::vector<std::string> counts;
  this->Committed().ForEachUser([&](const TUserActivity& user) {
    counts.push_back(user.Name + "=" + std::to_string(user.AccessCount));
    EXPECT_EQ(user.LastAccess.has_value(), user.Name == "bob" || user.Name == "carol") << user.Name;
    if (user.Name == "carol") {
      // Stored to the second: a little before the sign-in began.
      EXPECT_GE(user.LastAccess->Value, before.Value - 1.0 / 86400);
      EXPECT_LE(user.LastAccess->Value, after.Value);
    }
  });
  EXPECT_EQ(counts, (std::vector<std::string>{"alice=0", "bob=2", "carol=1", "dave=0", "erin=0",
                                              "frank=0", "gina=0"}));
}

TYPED_TEST(AccessReview, ExportsOneCsvLinePerUserPermissionAndSource) {
  this->Rows().Unchecked().AddUser(
      "=cmd|' /C calc'!A0, \"x\"");  // a name as a spreadsheet attack would give
  ASSERT_TRUE(this->Manager().Login("bob", kGoodPassword));
  std::string csv;
  size_t pieces = 0;
  const size_t lines = WriteAccessReviewCsv(this->Committed(), [&](std::string_view piece) {
    csv += piece;
    ++pieces;
  });
  const std::string bobsLine = "bob,,yes," + rtl::DateToISO(rtl::Date()) + " ";
  const size_t bobsAccess = csv.find(bobsLine);
  ASSERT_NE(bobsAccess, std::string::npos) << csv;
  csv.replace(bobsAccess + bobsLine.size(), 8, "hh:mm:ss");  // the time of the sign-in above
  EXPECT_EQ(csv,
            "user,full name,enabled,last access,permission,source\r\n"
            "\"'=cmd|' /C calc'!A0, \"\"x\"\"\",,yes,,,\r\n"
            "alice,,yes,,Read,own\r\n" +
                bobsLine +
                "hh:mm:ss,Write,group Staff\r\n"
                "carol,,yes,,Publish,group Editors\r\n"
                "carol,,yes,,Write,group Editors\r\n"
                "carol,,yes,,Write,group Staff\r\n"
                "dave,,yes,,Write,own\r\n"
                "dave,,yes,,Write,group Staff\r\n"
                "erin,,no,,Read,own\r\n"
                "frank,,yes,,,\r\n"
                "gina,,yes,,,\r\n");
  EXPECT_EQ(lines, 11u);
  EXPECT_EQ(pieces, 1u);
}

struct Cell {
  const char* Name;
  std::string Text;
  std::string Written;
};

class CsvCells : public ::testing::TestWithParam<Cell> {};

TEST_P(CsvCells, AreQuotedAndKeptFromRunningAsFormulas) {
  EXPECT_EQ(CsvCell(GetParam().Text), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(Texts, CsvCells,
                         ::testing::Values(Cell{"Plain", "Staff", "Staff"}, Cell{"Empty", "", ""},
                                           Cell{"Comma", "Lovelace, Ada", "\"Lovelace, Ada\""},
                                           Cell{"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                           Cell{"LineFeed", "two\nlines", "\"two\nlines\""},
                                           Cell{"CarriageReturnInside", "a\rb", "\"a\rb\""},
                                           Cell{"Equals", "=1+2", "'=1+2"},
                                           Cell{"Plus", "+1", "'+1"}, Cell{"Minus", "-1", "'-1"},
                                           Cell{"At", "@SUM(A1)", "'@SUM(A1)"},
                                           Cell{"Tab", "\tx", "'\tx"},
                                           Cell{"CarriageReturnFirst", "\rx", "\"'\rx\""},
                                           Cell{"FormulaWithComma", "=A1,B1", "\"'=A1,B1\""},
                                           Cell{"SignInside", "a=b-c", "a=b-c"}),
                         [](const auto& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace core::testing
