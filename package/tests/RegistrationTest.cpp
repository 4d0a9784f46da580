// The pictures reach the browser through the server's registry of internal files once a form
// that shows them has been created, and not before, although the module registered its resources
// when it was mapped. This binary creates no form before its first
// test, so the registry starts empty.
#include <gtest/gtest.h>

#include "package/PackageResources.h"
#include "platform/web/Application.h"
#include "platform/web/InternalFiles.h"
#include "security_dialog/uIWSecDlgForm.h"

namespace pkg::tests {
namespace {

struct PictureUrl {
  const char* Path;
  const char* Resource;
  bool ShownBySecurityForm;
};

const PictureUrl kUrls[] = {
    {"/files/component.gif", "IW_GFX_COMPONENT", false},
    {"/files/comptype.gif", "IW_GFX_COMPTYPE", false},
    {"/files/custom.gif", "IW_GFX_CUSTOM", false},
    {"/files/disable.gif", "IW_GFX_DISABLE", false},
    {"/files/groups.gif", "IW_GFX_GROUPS", true},
    {"/files/hide.gif", "IW_GFX_HIDE", false},
    {"/files/permission.gif", "IW_GFX_PERMISSION", true},
    {"/files/policy.gif", "IW_GFX_POLICY", false},
    {"/files/readonly.gif", "IW_GFX_READONLY", false},
    {"/files/user.gif", "IW_GFX_USER", true},
    {"/files/userpermission.gif", "IW_GFX_USERPERMISSION", true},
};

class PackageOnServer : public ::testing::Test {
 protected:
  web::Response Get(const char* path) { return Application.Handle(web::MakeRequest("GET", path)); }
  std::string BytesOf(const char* resource) const {
    const rtl::TResource found = *ImageResources().Find(resource);
    return std::string(found.Text());
  }

  web::WebApplication Application;
};

TEST_F(PackageOnServer, ServesTheSecurityFormsPicturesOnceTheFormWasCreated) {
  for (const PictureUrl& url : kUrls) {
    EXPECT_EQ(Get(url.Path).Status, 404) << url.Path << " answered before any form registered it";
  }
  web::Session session(Application, "registration");
  // Every creation adds the same four pairs again; the second changes nothing.
  for (int creation = 1; creation <= 2; ++creation) {
    SCOPED_TRACE("creation " + std::to_string(creation));
    const std::unique_ptr<secdlg::TIWSecDlgForm> form = session.CreateForm<secdlg::TIWSecDlgForm>();
    EXPECT_EQ(web::gInternalFiles.Count(), 4u);
    for (const PictureUrl& url : kUrls) {
      const web::Response response = Get(url.Path);
      if (!url.ShownBySecurityForm) {
        EXPECT_EQ(response.Status, 404) << url.Path;
        continue;
      }
      EXPECT_EQ(response.Status, 200) << url.Path;
      EXPECT_EQ(response.Header("Content-Type"), "image/gif") << url.Path;
      EXPECT_TRUE(response.Body == BytesOf(url.Resource)) << url.Path;
    }
  }
}

TEST_F(PackageOnServer, FindsAMixedCaseResourceNameStoredInUpperCase) {
  web::TIWServerInternalFiles files;  // not the server's: that one must start empty above
  files.Add("IW_GFX_comptype", "/files/comptype.gif");
  const std::optional<rtl::TResource> found = files.Find("/files/comptype.gif");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Name, "IW_GFX_COMPTYPE");
  EXPECT_TRUE(found->Text() == BytesOf("IW_GFX_COMPTYPE"));
}

}  // namespace
}  // namespace pkg::tests
