// What the built module file holds for its loader, read from the file as a loader reads it,
// without loading the module.
#include <gtest/gtest.h>

#include <set>

#include "change_password/FormResources.h"
#include "design_time/DesignResources.h"
#include "form_policy/FormResources.h"
#include "package/PackageResources.h"
#include "package/PackageUnits.h"
#include "platform/loader/ModuleFile.h"
#include "platform/loader/PackageInfo.h"
#include "security_dialog/FormResources.h"

namespace pkg::tests {
namespace {

// "IW_GFX_USER" as "iW_gFx_UsEr": a name the file must match without regard to case.
std::string MixedCase(std::string_view name) {
  std::string mixed(name);
  for (size_t i = 0; i < mixed.size(); i += 2) {
    mixed[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[i])));
  }
  return mixed;
}

TEST(PackageFile, ListsItsRequiredPackagesAndUnitsInTheirOrder) {
  const loader::TPackageInfo info = loader::ReadPackageInfo(PACKAGE_MODULE);
  EXPECT_EQ(info.Flags, 0u) << "neither design-only nor run-only";
  EXPECT_EQ(info.Requires,
            (std::vector<std::string>{"libiwsec_core.so", "libiwsec_core_design.so",
                                      "libiwsec_ide.so", "libiwsec_web.so", "libiwsec_db.so",
                                      "libiwsec_desktop.so", "libiwsec_rtl.so"}));
  EXPECT_EQ(info.Contains,
            (std::vector<std::string>{
                "IW14KLDUIDXE9upd", "uIWFormPolicyDesignerProp", "ModuleStart",
                "uIWChangePasswordDlg", "uIWChangePasswordForm", "uIWSecDlg", "uIWEditGroupForm",
                "uIWEditUserForm", "uIWSecDlgForm", "uIWSecuReg", "uIWFormPolicyDlg",
                "uIWFormPolicyDesigner", "uIWAboutZYLSecurity"}));
}

TEST(PackageFile, ContainsExactlyTheUnitsOfItsOwnThatItsTableInitializes) {
  const loader::TPackageInfo info = loader::ReadPackageInfo(PACKAGE_MODULE);
  const std::set<std::string> contained(info.Contains.begin(), info.Contains.end());
  std::set<std::string> own;
  const rtl::TPackageInfoTable& table = PackageInfoTable();
  ASSERT_FALSE(table.Units.empty());
  EXPECT_STREQ(table.Units.front()->Name(), "ModuleStart");
  EXPECT_STREQ(table.Units.back()->Name(), "IW14KLDUIDXE9upd") << "the package's unit ends it";
  for (const rtl::TUnit* unit : table.Units) {
    if (contained.contains(unit->Name())) {
      EXPECT_TRUE(own.insert(unit->Name()).second) << unit->Name() << " listed twice";
    }
  }
  EXPECT_EQ(own, contained);
}

TEST(PackageFile, HoldsEveryResourceOfThePackageUnderItsNameInAnyCase) {
  const loader::TModuleFile file(PACKAGE_MODULE);
  size_t count = 0;
  for (const rtl::TResourceTable* table :
       {&ImageResources(), &DescriptionResources(), &secdlg::FormResources(),
        &formpolicy::FormResources(), &changepassword::FormResources(), &dt::DesignResources()}) {
    for (const rtl::TResource& resource : table->Entries()) {
      ++count;
      const std::optional<loader::TStoredResource> stored =
          file.FindResource(MixedCase(resource.Name));
      ASSERT_TRUE(stored.has_value()) << resource.Name;
      EXPECT_EQ(stored->Name, resource.Name);
      EXPECT_EQ(stored->Kind, resource.Kind) << resource.Name;
      EXPECT_TRUE(stored->Data == resource.Text()) << resource.Name << " differs in the file";
    }
  }
  // Eleven pictures, four palette bitmaps, the icon, four descriptions and the forms.
  EXPECT_GE(count, 20u);
  EXPECT_FALSE(file.FindResource("IW_GFX_NOTHING").has_value());
}

TEST(PackageFile, CarriesVersionOneAndADescription) {
  const loader::TModuleFile file(PACKAGE_MODULE);
  const auto version = file.FindResource("Version");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->Kind, rtl::TResourceKind::Version);
  EXPECT_EQ(version->Data, "FileVersion 1.0.0.0\nProductVersion 1.0.0.0\n");
  const auto description = file.FindResource("description");
  ASSERT_TRUE(description.has_value());
  EXPECT_EQ(description->Data.find('\n'), description->Data.size() - 1) << "one line";
  EXPECT_TRUE(file.FindResource("PackageOptions").has_value());
}

}  // namespace
}  // namespace pkg::tests
