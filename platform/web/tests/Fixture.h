// The shared fixture of the web framework's tests: the test resources registered, an application
// whose main form is the sample form, and a browser session on it.
#pragma once

#include <gtest/gtest.h>

#include "platform/web/Application.h"
#include "platform/web/testing/TestSession.h"
#include "platform/web/tests/SampleForms.h"

namespace web::tests {

// Names the rows of a parameterized table after their Name member.
struct RowName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& row) const {
    return row.param.Name;
  }
};

class WebTest : public ::testing::Test {
 protected:
  WebTest() : Browser(App) { App.SetMainFormClass<TSampleForm>(); }

  TSampleForm& Sample() const { return Browser.ActiveFormAs<TSampleForm>(); }

  web::testing::TScopedModule Module{"web_tests", {&TestResources()}};
  WebApplication App;
  web::testing::TTestSession Browser;
};

}  // namespace web::tests
