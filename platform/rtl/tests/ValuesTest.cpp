// The library's value types: variants, dates, string lists, collections and resources.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/Collections.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/tests/SampleClasses.h"

namespace rtl::testing {
const TResourceTable& SampleResources();
}

namespace rtl::samples {
namespace {

TEST(Variants, ConvertLikeADataSetLibrary) {
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_EQ(Variant("TRUE").AsBoolean(), true);
  EXPECT_EQ(Variant("0").AsBoolean(), false);
  EXPECT_EQ(Variant(" 12").VarType(), TVarType::String);
  EXPECT_THROW(Variant(" 12").AsInteger(), EVariantError);
  EXPECT_EQ(Variant("-12").AsInteger(), -12);
  EXPECT_EQ(Variant(2.5).AsString(), "2.5");
  EXPECT_EQ(Variant(EncodeDate(2026, 1, 2)).AsString(), "2026-01-02");
  EXPECT_EQ(Variant(EncodeTime(13, 4, 5, 0)).AsString(), "13:04:05");
  EXPECT_EQ(Variant("2026-01-02T13:04:05").AsDateTime(),
            TDateTime(EncodeDate(2026, 1, 2).Value + EncodeTime(13, 4, 5, 0).Value));
  EXPECT_EQ(Variant().AsInteger(), 0);
  try {
    (void)Variant::Null().AsInteger();
    FAIL();
  } catch (const EVariantError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Integer)");
  }
  EXPECT_EQ(VarToStr(Variant::Null()), "");
}

TEST(Variants, ArraysHoldVariantsInOrder) {
  const Variant pair = VarArrayOf({"alice", "Administrators"});
  ASSERT_TRUE(pair.IsArray());
  EXPECT_EQ(pair.ArrayLength(), 2u);
  EXPECT_EQ(pair[1].AsString(), "Administrators");
  EXPECT_THROW((void)pair[2], EVariantError);
  EXPECT_THROW((void)Variant(1).ArrayLength(), EVariantError);
}

TEST(Dates, EncodeDecodeAndISOTextRoundTrip) {
  EXPECT_EQ(EncodeDate(1899, 12, 30).Value, 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1).Value, 2.0);
  EXPECT_EQ(EncodeDate(2000, 2, 29).Value, 36585.0);
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  const TDateTime stamp(EncodeDate(1999, 12, 31).Value + EncodeTime(23, 59, 58, 250).Value);
  EXPECT_EQ(DateTimeToISO(stamp), "1999-12-31T23:59:58.250");
  EXPECT_EQ(TryISOToDateTime(DateTimeToISO(stamp)), stamp);
  EXPECT_EQ(DateToISO(EncodeDate(1850, 6, 1)), "1850-06-01");  // before day zero
  // Fractions as databases write them: trailing zeros dropped, or to the microsecond.
  const std::pair<const char*, int> fractions[] = {
      {"12:53:07", 0},       {"12:53:07.5", 500},      {"12:53:07.12", 120},
      {"12:53:07.250", 250}, {"12:53:07.123456", 123}, {"12:53:07.000001", 0}};
  for (const auto& [text, ms] : fractions) {
    EXPECT_EQ(TryISOToDateTime(text), EncodeTime(12, 53, 7, ms)) << text;
  }
  EXPECT_EQ(TryISOToDateTime("1999-12-31 23:59:58.25"), stamp);
  for (const char* bad :
       {"2026-13-01", "2026-1-01", "24:00:00", "12:00", "2026-01-01X00:00:00", "abcd-ef-gh", "",
        "12:53:07.", "12:53:07.1234567", "12:53:07,5", "12:53:07.5x"}) {
    EXPECT_FALSE(TryISOToDateTime(bad).has_value()) << bad;
  }
}

TEST(Dates, TodayHasNoTimeAndTimeHasNoDate) {
  const TDateTime today = Date();
  EXPECT_EQ(today.Value, std::floor(today.Value));
  EXPECT_GT(today.Value, EncodeDate(2020, 1, 1).Value);
  const TDateTime now = Time();
  EXPECT_GE(now.Value, 0.0);
  EXPECT_LT(now.Value, 1.0);
}

TEST(StringLists, SortedListsKeepOrderAndHandleDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"pear", "Apple", "fig", "apple"}) {
    list.Add(s);
  }
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"Apple", "fig", "pear"}));
  EXPECT_EQ(list.IndexOf("PEAR"), 2);
  EXPECT_EQ(list.IndexOf("kiwi"), -1);
  EXPECT_THROW(list.Insert(0, "x"), EListError);
  list.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(list.Add("FIG"), EListError);
  list.SetDuplicates(TDuplicates::dupAccept);
  list.Add("FIG");
  EXPECT_EQ(list.Count(), 4);
}

TEST(StringLists, TextObjectsAndAssign) {
  TStringList list;
  list.SetText("one\r\ntwo\nthree");
  EXPECT_EQ(list.GetText(), "one\ntwo\nthree\n");
  TSample marker(nullptr);
  list.PutObject(1, &marker);
  TStringList copy;
  copy.Assign(&list);
  EXPECT_EQ(copy.ToVector(), list.ToVector());
  EXPECT_EQ(copy.GetObject(1), &marker);
  list.SetText("a,b\n\"q\"\nplain");
  EXPECT_EQ(list.GetCommaText(), "\"a,b\",\"\"\"q\"\"\",plain");
  EXPECT_THROW((void)list.Get(3), EListError);
}

TEST(Collections, ItemsKnowTheirCollectionIndexAndIdentity) {
  TSample owner(nullptr);
  TCollection& items = owner.FItems;
  auto* a = items.Add();
  auto* b = items.Add();
  auto* c = items.Insert(0);
  EXPECT_EQ(c->GetIndex(), 0);
  EXPECT_EQ(a->GetIndex(), 1);
  EXPECT_EQ(items.GetOwner(), &owner);
  EXPECT_EQ(b->GetOwner(), &items);
  b->SetIndex(0);
  EXPECT_EQ(items.GetItem(0), b);
  const int idOfC = c->GetID();
  items.Delete(c->GetIndex());
  EXPECT_NE(items.Add()->GetID(), idOfC);  // identities are never reused
  EXPECT_THROW(items.Delete(5), EListError);
  EXPECT_EQ(items.GetItem(0)->GetDisplayName(), "(item)");
  items.Clear();
  EXPECT_EQ(items.GetCount(), 0);
}

TEST(Resources, FoundWithoutRegardToCaseInTablesAndRegisteredModules) {
  const TResourceTable& table = rtl::testing::SampleResources();
  auto greeting = table.Find("greeting");
  ASSERT_TRUE(greeting.has_value());
  EXPECT_EQ(greeting->Name, "GREETING");
  EXPECT_EQ(greeting->Kind, TResourceKind::RawData);
  EXPECT_EQ(greeting->Text(), "Hello, resources.\n");
  EXPECT_FALSE(table.Find("missing").has_value());

  const TResourceModule module("rtl_tests", {&table});
  EXPECT_FALSE(FindResource("TSampleRoot").has_value());
  RegisterModule(module);
  auto form = FindResource("tsampleroot");
  UnregisterModule(module);
  ASSERT_TRUE(form.has_value());
  EXPECT_EQ(form->Kind, TResourceKind::Form);
  EXPECT_FALSE(FindResource("TSampleRoot").has_value());
}

}  // namespace
}  // namespace rtl::samples
