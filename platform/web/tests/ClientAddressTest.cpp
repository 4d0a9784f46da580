// The client's address as a session's forms see it: taken from each request the session handles,
// page loads, post-backs and asynchronous events alike, never left over from an earlier one.
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

class ClientAddress : public WebTest {
 protected:
  const std::string& Seen() const { return Browser.GetSession().GetClientAddress(); }
};

TEST_F(ClientAddress, FollowsEachRequestOfTheSession) {
  Browser.SetClientAddress("192.0.2.1");
  Browser.Open();
  EXPECT_EQ(Seen(), "192.0.2.1") << "the request that started the session";
  Browser.SetClientAddress("2001:db8::5");
  Browser.Type("edName", "x");  // its asynchronous key-up
  EXPECT_EQ(Seen(), "2001:db8::5");
  Browser.SetClientAddress("198.51.100.7");
  Browser.Click("btOpen");
  EXPECT_EQ(Seen(), "198.51.100.7");
  Browser.SetClientAddress("");
  Browser.Open();
  EXPECT_EQ(Seen(), "") << "a request without an address leaves none behind";
}

TEST_F(ClientAddress, IsEachSessionsOwn) {
  web::testing::TTestSession other(App);
  Browser.SetClientAddress("192.0.2.1");
  other.SetClientAddress("192.0.2.2");
  Browser.Open();
  other.Open();
  EXPECT_EQ(Seen(), "192.0.2.1");
  EXPECT_EQ(other.GetSession().GetClientAddress(), "192.0.2.2");
}

}  // namespace
}  // namespace web::tests
