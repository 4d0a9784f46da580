// Passwords: stored only as Argon2id strings whichever way they reach the users table, verified
// at sign-in, changed by the signed-in user.
#include "core/Passwords.h"
#include "core/tests/StoreFixture.h"

namespace core::testing {
namespace {

template <class Store>
class Passwords : public StoreTest<Store> {
 protected:
  // Storing and verifying whatever password the rules let through, the empty one too: the rules
  // have tests of their own.
  Passwords() { this->Manager().GetPasswordRules().SetMinLength(0); }

  // The stored password column of `user`.
  std::string StoredPassword(const std::string& user) {
    EXPECT_TRUE(this->Manager().GetUserBindary()->LocateKey(user));
    return this->Users().FieldByName("password")->GetAsString();
  }
  // Whether any field of any row of the users table holds `text`.
  bool TableHolds(const std::string& text) {
    db::TDataSet& users = this->Users();
    for (users.First(); !users.GetEof(); users.Next()) {
      for (int i = 0; i < users.GetFieldCount(); ++i) {
        if (users.GetField(i)->GetAsString().find(text) != std::string::npos) {
          return true;
        }
      }
    }
    return false;
  }
  void EditUser(const std::string& user, const char* column, const std::string& value) {
    ASSERT_TRUE(this->Manager().GetUserBindary()->LocateKey(user));
    this->Users().Edit();
    this->Users().FieldByName(column)->SetAsString(value);
    this->Users().Post();
  }
};
TYPED_TEST_SUITE(Passwords, StoreKinds, StoreKindNames);

TYPED_TEST(Passwords, NeverRestInTheClearAndEmptyOrUnchangedKeepsTheHash) {
  this->Rows().AddUser("alice", "correct horse");
  const std::string hash = this->StoredPassword("alice");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_FALSE(this->TableHolds("correct horse"));

  this->EditUser("alice", "full_name", "Alice A.");  // password column untouched
  EXPECT_EQ(this->StoredPassword("alice"), hash);
  this->EditUser("alice", "password", "");  // an empty password box
  EXPECT_EQ(this->StoredPassword("alice"), hash);
  this->EditUser("alice", "password", hash);  // the stored value written back unchanged
  EXPECT_EQ(this->StoredPassword("alice"), hash);

  this->EditUser("alice", "password", "battery staple");
  EXPECT_NE(this->StoredPassword("alice"), hash);
  EXPECT_FALSE(this->TableHolds("battery staple"));
  EXPECT_TRUE(this->Manager().Login("alice", "battery staple"));
}

TYPED_TEST(Passwords, SignInRefusesWrongPasswordsUnknownAndDisabledUsersAlike) {
  this->Rows().AddUser("alice", "s3cret");
  this->Rows().AddUser("dave", "s3cret", /*enabled=*/false);
  this->Rows().AddUser("erin");  // no password at all
  EXPECT_FALSE(this->Manager().Login("alice", "S3cret"));
  EXPECT_FALSE(this->Manager().Login("nobody", "s3cret"));
  EXPECT_FALSE(this->Manager().Login("dave", "s3cret"));
  EXPECT_FALSE(this->Manager().Login("erin", ""));
  EXPECT_EQ(this->Manager().GetCurrentUser(), "");

  ASSERT_TRUE(this->Manager().Login("alice", "s3cret"));
  EXPECT_EQ(this->Manager().GetCurrentUser(), "alice");
  this->Users().Close();  // the sign-in wrote to the store, not through this data set
  ASSERT_TRUE(this->Manager().GetUserBindary()->LocateKey("alice"));
  EXPECT_EQ(this->Users().FieldByName("access_count")->GetAsInteger(), 1);
  EXPECT_EQ(this->Users().FieldByName("last_access")->GetAsDateTime(), rtl::Date());
  EXPECT_FALSE(this->Manager().Login("alice", "wrong"));  // a failed sign-in signs out
  EXPECT_EQ(this->Manager().GetCurrentUser(), "");
}

TYPED_TEST(Passwords, TheSignedInUserChangesThePassword) {
  EXPECT_THROW(this->Manager().ModifyPassword("x"), rtl::Exception);  // nobody signed in
  this->Rows().AddUser("alice", "old one");
  ASSERT_TRUE(this->Manager().Login("alice", "old one"));
  EXPECT_TRUE(this->Manager().CheckCurrentPassword("old one"));
  EXPECT_FALSE(this->Manager().CheckCurrentPassword("Old one"));

  this->Manager().ModifyPassword("new one");
  EXPECT_FALSE(this->TableHolds("new one"));
  EXPECT_TRUE(this->Manager().CheckCurrentPassword("new one"));
  EXPECT_FALSE(this->Manager().Login("alice", "old one"));
  ASSERT_TRUE(this->Manager().Login("alice", "new one"));

  this->Manager().ModifyPassword("");  // the empty password is a password too
  EXPECT_TRUE(this->Manager().CheckCurrentPassword(""));
  EXPECT_EQ(this->StoredPassword("alice").rfind("$argon2id$", 0), 0u);
}

TYPED_TEST(Passwords, LongPasswordsUpToTheLimitAreAcceptedAndLongerOnesRefused) {
  const std::string longest(kMaxPasswordBytes, 'p');
  this->Rows().AddUser("alice", std::string(64, 'a'));
  ASSERT_TRUE(this->Manager().Login("alice", std::string(64, 'a')));
  this->Manager().ModifyPassword(longest);
  ASSERT_TRUE(this->Manager().Login("alice", longest));
  try {
    this->Manager().ModifyPassword(longest + "p");
    FAIL() << "an over-long password was accepted";
  } catch (const EPasswordRefused& e) {
    EXPECT_EQ(e.Message(), "The password is too long (at most 1024 bytes)");
  }
  EXPECT_THROW(this->Rows().AddUser("bob", longest + "p"), rtl::Exception);
  EXPECT_EQ(this->Users().GetState(), db::TDataSetState::dsInsert);  // the refused post stays open
  this->Users().Cancel();
  EXPECT_FALSE(this->Manager().Login("alice", longest + "p"));
}

TEST(PasswordHashes, OlderSettingsAskForARehashAndGarbageNeverVerifies) {
  const std::string hash = HashPassword("pw");
  EXPECT_FALSE(NeedsRehash(hash));
  EXPECT_TRUE(NeedsRehash("$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo"));
  EXPECT_TRUE(VerifyPassword(hash, "pw"));
  for (const char* garbage : {"", "pw", "$argon2id$", "$2y$10$abcdefghijklmnopqrstuv"}) {
    EXPECT_FALSE(VerifyPassword(garbage, "pw")) << garbage;
  }
}

// A users table whose enabled column is text or integer, as hosts have them.
struct EnabledRow {
  const char* name;
  db::TFieldType type;
  rtl::Variant value;
  bool enabled;
};

class EnabledColumn : public ::testing::TestWithParam<EnabledRow> {};

TEST_P(EnabledColumn, CountsAsEnabledByItsType) {
  const EnabledRow& row = GetParam();
  rtl::TComponent owner(nullptr);
  auto* manager = new TzylSecurityManager(&owner);
  BindMemoryStore(*manager, owner);
  db::TDataSet& users = *manager->GetUserBindary()->GetDataSet();
  users.GetFieldDefs().Clear();
  users.GetFieldDefs().Add("username", db::TFieldType::ftString);
  users.GetFieldDefs().Add("password", db::TFieldType::ftString);
  users.GetFieldDefs().Add("enabled", row.type);
  manager->GetUserBindary()->SetAccessCountField("");
  manager->GetUserBindary()->SetLastAccessField("");
  manager->GetUserBindary()->SetLastAccessTimeField("");
  users.Open();
  users.Append();
  users.FieldByName("username")->SetAsString("u");
  users.FieldByName("password")->SetAsString(kGoodPassword);
  users.FieldByName("enabled")->SetAsVariant(row.value);
  users.Post();
  EXPECT_EQ(manager->Login("u", kGoodPassword), row.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Types, EnabledColumn,
    ::testing::Values(EnabledRow{"TextT", db::TFieldType::ftString, "T", true},
                      EnabledRow{"TextTrue", db::TFieldType::ftString, "true", true},
                      EnabledRow{"TextOne", db::TFieldType::ftString, "1", true},
                      EnabledRow{"TextF", db::TFieldType::ftString, "F", false},
                      EnabledRow{"IntegerOne", db::TFieldType::ftInteger, 1, true},
                      EnabledRow{"IntegerTwo", db::TFieldType::ftInteger, 2, false},
                      EnabledRow{"IntegerNull", db::TFieldType::ftInteger, rtl::Variant::Null(),
                                 false},
                      EnabledRow{"BooleanTrue", db::TFieldType::ftBoolean, true, true},
                      EnabledRow{"BooleanFalse", db::TFieldType::ftBoolean, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace core::testing
