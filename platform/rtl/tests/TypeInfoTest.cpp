// Type information: finding, reading and writing published properties by name, and events bound
// by published method name.
#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"
#include "platform/rtl/tests/SampleClasses.h"

namespace rtl::samples {
namespace {

TEST(TypeInfo, PropertiesOfAncestorsAreFoundAndUnrelatedOnesAreNot) {
  TSampleRoot root(nullptr);
  EXPECT_TRUE(IsPublishedProp(root, "Caption"));  // TSample
  EXPECT_TRUE(IsPublishedProp(root, "name"));     // TComponent, any case
  EXPECT_FALSE(IsPublishedProp(root, "Path"));    // TSampleOptions only
  TStringList strings;
  EXPECT_FALSE(IsPublishedProp(strings, "Caption"));
  EXPECT_TRUE(root.InheritsFrom(TSample::StaticClassInfo()));
  EXPECT_FALSE(strings.InheritsFrom(TComponent::StaticClassInfo()));
}

TEST(TypeInfo, PropertiesAreWalkedAncestorsFirstInDeclarationOrder) {
  std::vector<std::string> names;
  for (const TPropInfo* prop : TSampleRoot::StaticClassInfo().AllProperties()) {
    names.push_back(prop->Name);
  }
  const std::vector<std::string> expected = {"Name",    "Tag",   "Visible", "Caption", "Count",
                                             "Level",   "Ratio", "Stamp",   "Shade",   "Buddy",
                                             "Options", "Lines", "Items",   "OnClick", "OnNamed"};
  EXPECT_EQ(names, expected);
}

struct SetRow {
  const char* name;
  const char* prop;
  Variant value;
  Variant expected;  // Empty: the write is refused and the old value stays
};

class PropertyWrite : public testing::TestWithParam<SetRow> {};

TEST_P(PropertyWrite, ConvertsOrRefusesLeavingTheValueUnchanged) {
  const SetRow& row = GetParam();
  TSample sample(nullptr);
  sample.FCaption = "old";
  sample.FCount = 7;
  sample.FLevel = 9;
  const Variant before = GetPropValue(sample, row.prop);
  if (row.expected.IsEmpty()) {
    EXPECT_THROW(SetPropValue(sample, row.prop, row.value), EConvertError);
    EXPECT_EQ(GetPropValue(sample, row.prop), before);
  } else {
    SetPropValue(sample, row.prop, row.value);
    EXPECT_EQ(GetPropValue(sample, row.prop), row.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertyWrite,
    testing::Values(SetRow{"StringFromInteger", "Caption", 12, "12"},
                    SetRow{"BooleanFromText", "Visible", "false", false},
                    SetRow{"BooleanFromGarbage", "Visible", "maybe", {}},
                    SetRow{"IntegerFromText", "Count", "42", int64_t{42}},
                    SetRow{"IntegerFromPartlyNumericText", "Count", "12abc", {}},
                    SetRow{"IntegerFromFraction", "Count", 1.5, {}},
                    SetRow{"IntegerOverflow", "Count", int64_t{1} << 40, {}},
                    SetRow{"ByteInRange", "Level", 255, int64_t{255}},
                    SetRow{"ByteOutOfRange", "Level", 256, {}},
                    SetRow{"ByteNegative", "Level", -1, {}},
                    SetRow{"EnumByName", "Shade", "SHDARK", int64_t{2}},
                    SetRow{"EnumByOrdinal", "Shade", 1, int64_t{1}},
                    SetRow{"EnumUnknownName", "Shade", "shPurple", {}},
                    SetRow{"EnumOrdinalOutOfRange", "Shade", 3, {}},
                    SetRow{"FloatFromText", "Ratio", "0.25", 0.25},
                    SetRow{"DateFromISOText", "Stamp", "2026-12-24", EncodeDate(2026, 12, 24)},
                    SetRow{"DateFromBadText", "Stamp", "2026-02-30", {}},
                    SetRow{"NullIsRefused", "Caption", Variant::Null(), {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TypeInfo, UnknownPropertyAndWrongKindAreReported) {
  TSample sample(nullptr);
  EXPECT_THROW(GetPropValue(sample, "Nope"), EPropertyError);
  EXPECT_THROW(SetPropValue(sample, "Buddy", "x"), EPropertyError);
  EXPECT_THROW(SetObjectProp(sample, "Caption", nullptr), EPropertyError);
  EXPECT_EQ(GetEnumProp(sample, "Shade"), "shLight");
}

TEST(TypeInfo, ReferencesAcceptOnlyTheirClass) {
  TSample owner(nullptr);
  auto* buddy = new TSample(&owner);
  auto* other = new TComponent(&owner);
  SetObjectProp(owner, "Buddy", buddy);
  EXPECT_EQ(GetObjectProp(owner, "Buddy"), buddy);
  EXPECT_THROW(SetObjectProp(owner, "Buddy", other), EConvertError);
  EXPECT_EQ(owner.FBuddy, buddy);
  EXPECT_EQ(GetObjectProp(owner, "Options"), &owner.FOptions);
}

TEST(Events, BoundByNameOrFromCodeAndCalled) {
  TSample target(nullptr);
  TSample source(nullptr);
  SetMethodProp(source, "OnClick", {&target, "handleclick"});
  source.FOnClick(&source);
  EXPECT_EQ(target.Clicks, 1);
  EXPECT_EQ(GetMethodProp(source, "OnClick").MethodName, "HandleClick");

  source.FOnNamed.Bind(&target, &TSample::HandleNamed);
  EXPECT_EQ(source.FOnNamed.MethodName(), "HandleNamed");  // recognised as published
  source.FOnNamed(&source, "bob");
  EXPECT_EQ(target.LastNamed, "bob");

  source.FOnClick.Bind(&target, &TSample::Unpublished);
  EXPECT_TRUE(source.FOnClick.Assigned());
  EXPECT_EQ(source.FOnClick.MethodName(), "");

  source.FOnClick.Clear();
  EXPECT_FALSE(source.FOnClick.Assigned());
  source.FOnClick(&source);  // unassigned: nothing happens
  EXPECT_EQ(target.Clicks, 1);
}

TEST(Events, MethodWithOtherParametersOrUnknownNameIsRefused) {
  TSample target(nullptr);
  TSample source(nullptr);
  EXPECT_THROW(SetMethodProp(source, "OnClick", {&target, "HandleNamed"}), EPropertyError);
  EXPECT_THROW(SetMethodProp(source, "OnClick", {&target, "NoSuchMethod"}), EPropertyError);
  EXPECT_FALSE(source.FOnClick.Assigned());
}

TEST(TypeInfo, RegisteredClassesAreCreatedByName) {
  RegisterSampleClasses();
  const TClassInfo* info = FindClass("tsample");
  ASSERT_NE(info, nullptr);
  TSample owner(nullptr);
  TComponent* created = info->NewComponent(&owner);
  EXPECT_EQ(created->GetOwner(), &owner);
  EXPECT_EQ(created->ClassName(), "TSample");
  EXPECT_EQ(FindClass("TNothing"), nullptr);
}

}  // namespace
}  // namespace rtl::samples
