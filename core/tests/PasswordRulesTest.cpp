// The password rules: one bad password per row with the rule it breaks, passwords that keep
// them, the minimum length as a setting, and the rules applied whichever way a password reaches
// the users table.
#include "core/PasswordRules.h"

#include "core/Passwords.h"
#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

const char* const kTooShort = "The password must be at least 12 characters long.";
const char* const kUserName = "The password must not contain the user name.";
const char* const kFullName = "The password must not contain a word of the full name.";
const char* const kDictionary =
    "The password must not be based on a dictionary word or a simple pattern.";
const char* const kPalindrome = "The password must not read the same backwards.";

struct BadPassword {
  const char* title;
  std::string password;
  const char* rule;
};

TEST(PasswordRules, EachBadPasswordIsRefusedWithTheRuleItBreaks) {
  const BadPassword cases[] = {
      {"empty", "", kTooShort},
      {"eleven characters", "Tr0ub4dor&3", kTooShort},
      {"eleven characters in 22 bytes",
       "\xC3\x89\xC3\xA9\xC3\x89\xC3\xA9\xC3\x89\xC3\xA9\xC3\x89"
       "\xC3\xA9\xC3\x89\xC3\xA9\xC3\x89",
       kTooShort},
      {"the user name", "alice-alice-alice", kUserName},
      {"the user name in capitals", "Wz8r-ALICE-Kp3m", kUserName},
      {"the user name backwards", "ecila-9x7k-Qm2v", kUserName},
      {"a word of the full name", "the-archer-of-99", kFullName},
      {"a word of the full name in capitals", "Wz8r-ARCHER-Kp3m", kFullName},
      {"a dictionary word", "international", kDictionary},
      {"a dictionary word with a digit", "1international", kDictionary},
      {"a run of digits", "123456789012", kDictionary},
      {"a palindrome", "xk7-Qp99pQ-7kx", kPalindrome},
  };
  const TPasswordRules rules;
  for (const BadPassword& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(rules.Problem(c.password, "alice", "Alice Archer"), c.rule);
  }
}

TEST(PasswordRules, GoodPasswordsAreAccepted) {
  const TPasswordRules rules;
  for (const std::string& password :
       {std::string(kGoodPassword), std::string("correct horse battery"),
        std::string("\xC3\x9Cn\xC3\xAF"
                    "c\xC3\xB6"
                    "d\xC3\xA9-P\xC3\xA4ssw\xC3\xB6rd-7")}) {
    EXPECT_EQ(rules.Problem(password, "alice", "Alice Archer"), std::nullopt) << password;
  }
  // Short words of a name are no rule: "Al" and "Bo" are in many good passwords.
  EXPECT_EQ(rules.Problem("Al-q7Vt-Bo-m2Kx", "al", "Al Bo"), std::nullopt);
}

TEST(PasswordRules, TheMinimumLengthIsASettingAndZeroTurnsEveryRuleOff) {
  TPasswordRules rules;
  EXPECT_EQ(rules.GetMinLength(), 12u);
  rules.SetMinLength(16);
  EXPECT_EQ(rules.Problem(kGoodPassword, "alice", ""),
            "The password must be at least 16 characters long.");
  rules.SetMinLength(0);
  for (const char* password : {"", "x", "alice", "international"}) {
    EXPECT_EQ(rules.Problem(password, "alice", ""), std::nullopt) << password;
  }
  EXPECT_THROW(rules.SetMinLength(5), rtl::Exception);
  EXPECT_EQ(rules.GetMinLength(), 0u) << "a refused setting changes nothing";
  rules.SetMinLength(6);
  EXPECT_EQ(rules.Problem("Kq8#vZ", "alice", ""), std::nullopt);
}

// --- Whichever way the password reaches the users table

template <class Store>
class StoredPasswords : public StoreTest<Store> {
 protected:
  void Prepare() override { this->Rows().AddUser("alice", kGoodPassword); }
  // Posts the values into a new record, or into alice's; gives the outcome.
  std::string Post(bool inserting, std::vector<std::pair<const char*, std::string>> values) {
    db::TDataSet& users = this->Users();
    if (inserting) {
      users.Append();
      users.FieldByName("enabled")->SetAsBoolean(true);
    } else {
      EXPECT_TRUE(this->Manager().GetUserBindary()->LocateKey("alice"));
      users.Edit();
    }
    for (const auto& [column, value] : values) {
      users.FieldByName(column)->SetAsString(value);
    }
    const std::string outcome = Outcome([&] { users.Post(); });
    if (outcome != "done") {
      users.Cancel();
    }
    return outcome;
  }
  bool SignsIn(const std::string& user, const std::string& password) {
    return this->Manager().Login(user, password);
  }
};
TYPED_TEST_SUITE(StoredPasswords, StoreKinds, StoreKindNames);

TYPED_TEST(StoredPasswords, ArePostedOnlyWhenTheyKeepTheRules) {
  EXPECT_EQ(this->Post(true, {{"username", "bob"}, {"password", "bob"}}), kTooShort);
  EXPECT_EQ(this->Post(true, {{"username", "bobby"}, {"password", "bobby-Kq8v-Lm2x"}}), kUserName);
  EXPECT_EQ(
      this->Post(
          true, {{"username", "bob"}, {"full_name", "Bob Baker"}, {"password", "Baker-Kq8v-Lm2x"}}),
      kFullName);
  EXPECT_EQ(this->Post(false, {{"password", "thunderstorms"}}), kDictionary);
  // The names the rules compare with are those of the record being posted.
  EXPECT_EQ(this->Post(false, {{"username", "carol"}, {"password", "Carol-Kq8v-Lm2x"}}), kUserName);
  EXPECT_TRUE(this->SignsIn("alice", kGoodPassword)) << "the refusals changed nothing";
  EXPECT_FALSE(this->SignsIn("bob", "bob"));

  EXPECT_EQ(this->Post(false, {{"full_name", "Alice Archer"}, {"password", ""}}), "done")
      << "an empty password box keeps the stored password";
  EXPECT_TRUE(this->SignsIn("alice", kGoodPassword));
  EXPECT_EQ(this->Post(false, {{"password", kOtherGoodPassword}}), "done");
  EXPECT_TRUE(this->SignsIn("alice", kOtherGoodPassword));
}

// A page tells a refused password apart from a failing store by the exception's type.
TYPED_TEST(StoredPasswords, TheSignedInUsersNewPasswordKeepsThemToo) {
  ASSERT_EQ(this->Post(false, {{"full_name", "Alice Archer"}}), "done");
  ASSERT_TRUE(this->SignsIn("alice", kGoodPassword));
  const auto refusal = [&](const std::string& password) -> std::string {
    try {
      this->Manager().ModifyPassword(password);
      return "done";
    } catch (const EPasswordRefused& e) {
      return e.Message();
    }
  };
  EXPECT_EQ(refusal("alice2024"), kTooShort);
  EXPECT_EQ(refusal("alice-Kq8v-Lm2x"), kUserName);
  EXPECT_EQ(refusal("Archer-Kq8v-Lm2x"), kFullName);
  EXPECT_TRUE(this->Manager().CheckCurrentPassword(kGoodPassword));
  this->Manager().ModifyPassword(kOtherGoodPassword);
  EXPECT_TRUE(this->Manager().CheckCurrentPassword(kOtherGoodPassword));
}

TYPED_TEST(StoredPasswords, AManagerWithoutRulesStoresAnyPassword) {
  this->Manager().GetPasswordRules().SetMinLength(0);
  EXPECT_EQ(this->Post(true, {{"username", "bob"}, {"password", "bob"}}), "done");
  EXPECT_TRUE(this->SignsIn("bob", "bob"));
}

}  // namespace
}  // namespace core::testing
