// The package module loaded by path into a host that shares the platform's libraries with it:
// its units counted per load, another module using its units beside it, and one copy of every
// registry, type and exception class on both sides.
#include <gtest/gtest.h>

#include <map>

#include "core/SecurityManager.h"
#include "platform/ide/Designer.h"
#include "platform/ide/Registry.h"
#include "platform/loader/Loader.h"
#include "platform/rtl/ClassBuilder.h"
#include "platform/rtl/Resources.h"
#include "platform/web/InternalFiles.h"

namespace pkg::tests {
namespace {

using loader::THostKind;
using loader::TLoadedPackage;

std::map<std::string, int> Initializations(const TLoadedPackage& package) {
  std::map<std::string, int> counts;
  for (const rtl::TUnit* unit : package.Units().Units) {
    counts[unit->Name()] = unit->Initializations();
  }
  return counts;
}

std::map<std::string, int> Plus(std::map<std::string, int> counts, int delta) {
  for (auto& entry : counts) {
    entry.second += delta;
  }
  return counts;
}

TEST(PackageModule, LoadedTwiceByOnePathCountsEachUnitPerLoad) {
  auto first = TLoadedPackage::Load(PACKAGE_MODULE, THostKind::Application);
  const std::map<std::string, int> once = Initializations(*first);
  EXPECT_EQ(once.size(), first->Units().Units.size()) << "every unit named once";
  EXPECT_EQ(once.at("uIWSecDlg"), 1);
  EXPECT_EQ(once.at("WebForms"), 1) << "the host has not initialized the web framework itself";

  auto second = TLoadedPackage::Load(PACKAGE_MODULE, THostKind::Application);
  EXPECT_EQ(&second->Units(), &first->Units()) << "one path, one module";
  EXPECT_EQ(Initializations(*second), Plus(once, 1));
  second.reset();
  EXPECT_EQ(Initializations(*first), once);
  const rtl::TPackageInfoTable& table = first->Units();
  first.reset();
  for (const rtl::TUnit* unit : table.Units) {
    EXPECT_EQ(unit->Initializations(), once.at(unit->Name()) - 1) << unit->Name();
  }
}

TEST(PackageModule, AModuleUsingItsUnitsSharesThem) {
  auto package = TLoadedPackage::Load(PACKAGE_MODULE, THostKind::Application);
  const std::map<std::string, int> alone = Initializations(*package);
  auto user = TLoadedPackage::Load(PACKAGE_USER, THostKind::Application);
  const std::map<std::string, int> beside = Initializations(*package);
  for (const auto& [name, count] : alone) {
    const bool used = name == "ClassLibrary" || name == "WebForms" || name == "uIWSecDlgForm" ||
                      name == "uIWSecDlg";
    EXPECT_EQ(beside.at(name), count + (used ? 1 : 0)) << name;
  }
  EXPECT_STREQ(user->Units().Units.back()->Name(), "PackageUser");
  user.reset();
  EXPECT_EQ(Initializations(*package), alone);
}

// A designer's view of the loaded module: what Register put into the host's registry, and what
// the module's code does with the registries the host reads.
class DesignerWithPackage : public ::testing::Test {
 protected:
  DesignerWithPackage() {
    const ide::TRegistryScope scope(Registry);
    Package = TLoadedPackage::Load(PACKAGE_MODULE, THostKind::Designer);
  }

  ide::TDesignRegistry Registry;
  std::unique_ptr<TLoadedPackage> Package;
};

TEST_F(DesignerWithPackage, ListsThePaletteThatTheModuleRegistered) {
  ASSERT_EQ(Registry.Palette().size(), 1u);
  EXPECT_EQ(Registry.Palette()[0].Name, "Varnik IW Security");
  std::vector<std::string> names;
  for (const rtl::TClassInfo* component : Registry.Palette()[0].Classes) {
    names.push_back(component->Name);
    EXPECT_EQ(rtl::FindClass(component->Name), component) << "creatable by name in the host";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TzylIWSecurityDlg", "TzylIWFormPolicyDlg",
                                             "TzylIWChangePasswordDlg"}));
}

TEST_F(DesignerWithPackage, MatchesTheModulesStringPropertyEditorOnTheHostsStringType) {
  const ide::TPropertyEditorRow* fieldEditor = nullptr;
  for (const ide::TPropertyEditorRow& row : Registry.PropertyEditors()) {
    if (row.EditorClass->Name == "TzylDataFieldProperty" && row.PropertyName == "UserNameField") {
      fieldEditor = &row;
    }
  }
  ASSERT_NE(fieldEditor, nullptr);
  EXPECT_EQ(fieldEditor->PropertyType, &rtl::TypeInfoOf<std::string>());
  ASSERT_NE(fieldEditor->OwnerClass, nullptr);
  const rtl::TPropInfo* prop = fieldEditor->OwnerClass->FindProperty("UserNameField");
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(Registry.PropertyEditorClassFor(*fieldEditor->OwnerClass, *prop).Name,
            "TzylDataFieldProperty");
}

TEST_F(DesignerWithPackage, SharesClassesFilesAndExceptionsWithTheHost) {
  const rtl::TClassInfo* dialogClass = rtl::FindClass("TzylIWFormPolicyDlg");
  ASSERT_NE(dialogClass, nullptr);
  rtl::TComponent root(nullptr);
  rtl::TComponent* dialog = dialogClass->NewComponent(&root);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(&dialog->ClassInfo(), dialogClass);

  // The module's constructor added its pictures to the host's registry of internal files,
  // which finds them among the module's resources.
  const std::optional<rtl::TResource> policy = web::gInternalFiles.Find("/files/policy.gif");
  ASSERT_TRUE(policy.has_value());
  const std::optional<loader::TStoredResource> stored =
      loader::TModuleFile(PACKAGE_MODULE).FindResource("IW_GFX_POLICY");
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(policy->Text() == stored->Data);
  // What the host adds is found among the resources the module registered when it was mapped.
  web::gInternalFiles.Add("IW_GFX_groups", "/files/host-groups.gif");
  EXPECT_TRUE(web::gInternalFiles.Find("/files/host-groups.gif").has_value());
  EXPECT_TRUE(rtl::FindResource("TzylIWSecurityDlg").has_value());

  // The module's setter refuses a component of the wrong class with the class library's error.
  core::TzylSecurityManager manager(&root);
  EXPECT_THROW(rtl::SetObjectProp(*dialog, "FormPolicy", &manager), rtl::EConvertError);
}

}  // namespace
}  // namespace pkg::tests
