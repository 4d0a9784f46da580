// Field conversions: every write converts to the field's type or raises naming the field and
// leaving the value; every read converts from it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/db/MemDataSet.h"
#include "platform/db/tests/TestTables.h"

namespace db::testing {
namespace {

using rtl::Variant;
using enum TFieldType;

const rtl::TDateTime kDay = rtl::EncodeDate(2026, 1, 31);
const rtl::TDateTime kStamp(kDay.Value + rtl::EncodeTime(13, 5, 0, 0).Value);

// One record in insert mode with a field of every type, named by its type.
class FieldsTest : public ::testing::Test {
 protected:
  FieldsTest() {
    const std::pair<const char*, TFieldType> fields[] = {
        {"S", ftString},  {"W", ftWideString}, {"M", ftMemo}, {"I", ftInteger}, {"L", ftLargeint},
        {"B", ftBoolean}, {"F", ftFloat},      {"D", ftDate}, {"T", ftTime},    {"DT", ftDateTime}};
    for (const auto& [name, type] : fields) {
      FData.GetFieldDefs().Add(name, type);
    }
    FData.Open();
    FData.Append();
  }
  TField& Field(const char* name) { return *FData.FieldByName(name); }
  // Gives `field` a value of its type.
  static void Preset(TField& field) {
    switch (field.GetDataType()) {
      case ftBoolean:
        return field.SetAsString("True");
      case ftDate:
        return field.SetAsString("2000-01-01");
      case ftTime:
        return field.SetAsString("01:00:00");
      case ftDateTime:
        return field.SetAsString("2000-01-01T01:00:00");
      default:
        return field.SetAsString("1");
    }
  }

  TMemDataSet FData{nullptr};
};

enum class Setter { String, Integer, Boolean, Float, DateTime, Variant, Clear };

void Write(TField& field, Setter setter, const Variant& value) {
  switch (setter) {
    case Setter::String:
      return field.SetAsString(value.AsString());
    case Setter::Integer:
      return field.SetAsInteger(value.AsInteger());
    case Setter::Boolean:
      return field.SetAsBoolean(value.AsBoolean());
    case Setter::Float:
      return field.SetAsFloat(value.AsFloat());
    case Setter::DateTime:
      return field.SetAsDateTime(value.AsDateTime());
    case Setter::Variant:
      return field.SetAsVariant(value);
    case Setter::Clear:
      return field.Clear();
  }
}

struct WriteCase {
  const char* field;
  Setter setter;
  Variant value;
  const char* text;  // AsString afterwards ("<null>" for Null), or "error: " and the message
};

TEST_F(FieldsTest, WritesConvertToTheFieldType) {
  const WriteCase cases[] = {
      {"S", Setter::String, "h\xC3\xA9llo", "h\xC3\xA9llo"},
      {"S", Setter::Integer, 42, "42"},
      {"S", Setter::Boolean, true, "True"},
      {"S", Setter::Float, 2.5, "2.5"},
      {"S", Setter::DateTime, kDay, "2026-01-31"},
      {"S", Setter::String, "", ""},
      {"W", Setter::String, "\xC3\xBCn\xC3\xAF", "\xC3\xBCn\xC3\xAF"},
      {"M", Setter::String, "line one\nline two", "line one\nline two"},
      {"I", Setter::String, "42", "42"},
      {"I", Setter::String, "-7", "-7"},
      {"I", Setter::String, "4x", "error: '4x' is not a valid Integer value for field 'I'"},
      {"I", Setter::String, " 4", "error: ' 4' is not a valid Integer value for field 'I'"},
      {"I", Setter::String, "", "<null>"},
      {"I", Setter::Float, 2.6, "3"},
      {"I", Setter::Boolean, true, "1"},
      {"I", Setter::DateTime, kDay, "error: Cannot convert Date to Integer for field 'I'"},
      {"L", Setter::String, "9000000000", "9000000000"},
      {"B", Setter::String, "True", "True"},
      {"B", Setter::String, "false", "False"},
      {"B", Setter::String, "1", "True"},
      {"B", Setter::String, "yes", "error: 'yes' is not a valid Boolean value for field 'B'"},
      {"B", Setter::Integer, 0, "False"},
      {"B", Setter::DateTime, kDay, "error: Cannot convert Date to Boolean for field 'B'"},
      {"F", Setter::String, "1.25", "1.25"},
      {"F", Setter::String, "1,5", "error: '1,5' is not a valid Float value for field 'F'"},
      {"F", Setter::Float, std::nan(""), "error: Cannot convert Double to Float for field 'F'"},
      {"F", Setter::Integer, 3, "3"},
      {"D", Setter::String, "2026-01-31", "2026-01-31"},
      {"D", Setter::String, "2026-01-31T10:30:00", "2026-01-31"},
      {"D", Setter::String, "31.01.2026",
       "error: '31.01.2026' is not a valid Date value for field 'D'"},
      {"D", Setter::String, "2026-02-30",
       "error: '2026-02-30' is not a valid Date value for field 'D'"},
      {"D", Setter::DateTime, kStamp, "2026-01-31"},
      {"T", Setter::String, "13:05:00", "13:05:00"},
      {"T", Setter::DateTime, kStamp, "13:05:00"},
      {"T", Setter::String, "25:00:00",
       "error: '25:00:00' is not a valid Time value for field 'T'"},
      {"DT", Setter::String, "2026-01-31T13:05:00.250", "2026-01-31T13:05:00.250"},
      {"DT", Setter::String, "2026-01-31 13:05:00", "2026-01-31T13:05:00"},
      {"DT", Setter::String, "2026-01-31", "2026-01-31T00:00:00"},
      {"DT", Setter::Boolean, true, "error: Cannot convert Boolean to DateTime for field 'DT'"},
      {"S", Setter::Variant, Variant::Null(), "<null>"},
      {"I", Setter::Variant, Variant(), "<null>"},
      {"DT", Setter::Clear, Variant(), "<null>"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
    TField& field = Field(c.field);
    Preset(field);
    const std::string before = field.GetAsString();
    std::string outcome;
    try {
      Write(field, c.setter, c.value);
      outcome = field.IsNull() ? "<null>" : field.GetAsString();
    } catch (const EDatabaseError& e) {
      outcome = std::string("error: ") + e.what();
      EXPECT_EQ(field.GetAsString(), before) << "a failed write changed the value";
    }
    EXPECT_EQ(outcome, c.text);
  }
}

enum class Getter { String, Integer, Boolean, Float, DateTime };

std::string Read(const TField& field, Getter getter) {
  switch (getter) {
    case Getter::String:
      return field.GetAsString();
    case Getter::Integer:
      return std::to_string(field.GetAsInteger());
    case Getter::Boolean:
      return field.GetAsBoolean() ? "true" : "false";
    case Getter::Float:
      return Variant(field.GetAsFloat()).AsString();
    case Getter::DateTime:
      return rtl::DateTimeToISO(field.GetAsDateTime());
  }
  return "";
}

struct ReadCase {
  const char* field;
  const char* stored;  // written with SetAsString; "" leaves the field Null
  Getter getter;
  const char* result;  // or "error: " and the message
};

TEST_F(FieldsTest, ReadsConvertFromTheFieldType) {
  const ReadCase cases[] = {
      {"S", "42", Getter::Integer, "42"},
      {"S", "abc", Getter::Integer, "error: 'abc' is not a valid Integer value for field 'S'"},
      {"S", "True", Getter::Boolean, "true"},
      {"S", "2026-01-31", Getter::DateTime, "2026-01-31T00:00:00"},
      {"S", "soon", Getter::DateTime, "error: 'soon' is not a valid DateTime value for field 'S'"},
      {"S", "2.5", Getter::Float, "2.5"},
      {"B", "True", Getter::String, "True"},
      {"B", "False", Getter::String, "False"},
      {"B", "True", Getter::Integer, "1"},
      {"I", "5", Getter::Boolean, "true"},
      {"I", "5", Getter::Float, "5"},
      {"F", "2.5", Getter::Integer, "3"},
      {"D", "2026-01-31", Getter::Float, "46053"},
      {"D", "2026-01-31", Getter::Integer, "error: Cannot convert Date to Integer for field 'D'"},
      {"T", "12:00:00", Getter::Float, "0.5"},
      {"DT", "2026-01-31T13:05:00", Getter::DateTime, "2026-01-31T13:05:00"},
      {"I", "", Getter::String, ""},
      {"I", "", Getter::Integer, "0"},
      {"B", "", Getter::Boolean, "false"},
      {"F", "", Getter::Float, "0"},
      {"D", "", Getter::DateTime, "1899-12-30T00:00:00"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = '" + c.stored + "'");
    TField& field = Field(c.field);
    field.SetAsString(c.stored);
    std::string outcome;
    try {
      outcome = Read(field, c.getter);
    } catch (const EDatabaseError& e) {
      outcome = std::string("error: ") + e.what();
    }
    EXPECT_EQ(outcome, c.result);
  }
}

TEST_F(FieldsTest, VariantsCarryTheCanonicalKind) {
  const std::pair<const char*, rtl::TVarType> kinds[] = {
      {"S", rtl::TVarType::String}, {"I", rtl::TVarType::Integer}, {"B", rtl::TVarType::Boolean},
      {"F", rtl::TVarType::Float},  {"D", rtl::TVarType::Date},    {"T", rtl::TVarType::Date},
      {"DT", rtl::TVarType::Date},  {"M", rtl::TVarType::String},
  };
  for (const auto& [name, kind] : kinds) {
    SCOPED_TRACE(name);
    TField& field = Field(name);
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.GetAsVariant().VarType(), rtl::TVarType::Null);
    Preset(field);
    EXPECT_EQ(field.GetAsVariant().VarType(), kind);
  }
}

TEST_F(FieldsTest, WritesNeedEditOrInsertMode) {
  FData.Post();
  EXPECT_EQ(ErrorOf([&] { Field("S").SetAsString("x"); }), "Dataset not in edit or insert mode");
  EXPECT_TRUE(Field("S").IsNull());
  FData.Edit();
  Field("S").SetAsString("x");
  EXPECT_EQ(Field("S").GetAsString(), "x");
}

TEST(FieldStructure, DuplicateOrUntypedDefinitionsDoNotOpen) {
  const std::pair<std::vector<std::pair<const char*, TFieldType>>, const char*> cases[] = {
      {{{"Name", ftString}, {"NAME", ftInteger}}, "Duplicate field name 'NAME'"},
      {{{"Name", ftString}, {"Age", ftUnknown}}, "Field 'Age' has no data type"},
  };
  for (const auto& [fields, message] : cases) {
    SCOPED_TRACE(message);
    TMemDataSet data(nullptr);
    for (const auto& [name, type] : fields) {
      data.GetFieldDefs().Add(name, type);
    }
    EXPECT_EQ(ErrorOf([&] { data.Open(); }), message);
    EXPECT_FALSE(data.GetActive());
  }
}

TEST(FieldStructure, ANewStructureStartsAnEmptyTable) {
  TMemDataSet data(nullptr);
  data.GetFieldDefs().Add("Name", ftString);
  data.Open();
  data.Append();
  data.FieldByName("Name")->SetAsString("kept");
  data.Post();
  data.Close();
  data.Open();
  EXPECT_EQ(data.GetRecordCount(), 1) << "records survive a reopen";
  data.Close();
  data.GetFieldDefs().Add("Age", ftInteger);
  data.Open();
  EXPECT_EQ(data.GetRecordCount(), 0);
  EXPECT_EQ(data.GetFieldCount(), 2);
}

}  // namespace
}  // namespace db::testing
