// Data-aware edit, label and check box.
#include "platform/web/DataControls.h"

#include <charconv>

#include "platform/rtl/ClassBuilder.h"

namespace web {
namespace {

bool IsIntegerType(db::TFieldType type) {
  return type == db::TFieldType::ftInteger || type == db::TFieldType::ftLargeint;
}

std::optional<int64_t> AsNumber(const std::string& text) {
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool IsTrueWord(const std::string& text) {
  for (const char* word : {"T", "TRUE", "Y", "YES", "1"}) {
    if (rtl::SameText(text, word)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// --- TIWDataBinding -----------------------------------------------------------------------------

bool TIWDataBinding::IsBound() const {
  return FDataSource != nullptr && FDataSource->GetDataSet() != nullptr;
}

db::TField* TIWDataBinding::Field() const {
  if (!IsBound() || !FDataSource->GetDataSet()->GetActive() || FDataField.empty()) {
    return nullptr;
  }
  return FDataSource->GetDataSet()->FieldByName(FDataField);
}

std::string TIWDataBinding::Text(const std::string& unbound) const {
  if (!IsBound()) {
    return unbound;
  }
  const db::TField* field = Field();
  return field != nullptr ? field->GetAsString() : std::string();
}

bool TIWDataBinding::IsEditing() const {
  if (!IsBound()) {
    return false;
  }
  const db::TDataSetState state = FDataSource->GetDataSet()->GetState();
  return state == db::TDataSetState::dsEdit || state == db::TDataSetState::dsInsert;
}

// --- TIWDBEdit ----------------------------------------------------------------------------------

const rtl::TClassInfo& TIWDBEdit::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWDBEdit, TIWEdit>("TIWDBEdit")
          .Reference("DataSource", &TIWDBEdit::GetDataSource, &TIWDBEdit::SetDataSource)
          .Property("DataField", &TIWDBEdit::GetDataField, &TIWDBEdit::SetDataField);
  return info;
}

TIWDBEdit::TIWDBEdit(rtl::TComponent* AOwner) : TIWEdit(AOwner) {}

std::string TIWDBEdit::DisplayText() const {
  return FBinding.Text(GetText());
}

bool TIWDBEdit::SubmitsValue(const TRenderContext& context) const {
  return TIWEdit::SubmitsValue(context) && (!FBinding.IsBound() || FBinding.IsEditing());
}

void TIWDBEdit::ApplyValue(const std::optional<std::string>& value) {
  TIWEdit::ApplyValue(value);
  db::TField* field = FBinding.IsEditing() ? FBinding.Field() : nullptr;
  if (!value || field == nullptr || (GetPasswordPrompt() && value->empty())) {
    return;
  }
  field->SetAsString(*value);
}

// --- TIWDBLabel ---------------------------------------------------------------------------------

const rtl::TClassInfo& TIWDBLabel::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWDBLabel, TIWLabel>("TIWDBLabel")
          .Reference("DataSource", &TIWDBLabel::GetDataSource, &TIWDBLabel::SetDataSource)
          .Property("DataField", &TIWDBLabel::GetDataField, &TIWDBLabel::SetDataField);
  return info;
}

TIWDBLabel::TIWDBLabel(rtl::TComponent* AOwner) : TIWLabel(AOwner) {}

std::string TIWDBLabel::DisplayCaption() const {
  return FBinding.Text(GetCaption());
}

// --- TIWDBCheckBox ------------------------------------------------------------------------------

const rtl::TClassInfo& TIWDBCheckBox::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWDBCheckBox, TIWControl>("TIWDBCheckBox")
          .Property("Caption", &TIWDBCheckBox::FCaption)
          .Property("ValueChecked", &TIWDBCheckBox::FValueChecked)
          .Default("true")
          .Property("ValueUnchecked", &TIWDBCheckBox::FValueUnchecked)
          .Default("false")
          .Property("Checked", &TIWDBCheckBox::FChecked)
          .Default(false)
          .Reference("DataSource", &TIWDBCheckBox::GetDataSource, &TIWDBCheckBox::SetDataSource)
          .Property("DataField", &TIWDBCheckBox::GetDataField, &TIWDBCheckBox::SetDataField);
  return info;
}

TIWDBCheckBox::TIWDBCheckBox(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

bool TIWDBCheckBox::GetChecked() const {
  if (!FBinding.IsBound()) {
    return FChecked;
  }
  const db::TField* field = FBinding.Field();
  if (field == nullptr || field->IsNull()) {
    return false;
  }
  const db::TFieldType type = field->GetDataType();
  if (type == db::TFieldType::ftBoolean) {
    return field->GetAsBoolean();
  }
  if (IsIntegerType(type)) {
    const auto checked = AsNumber(FValueChecked);
    return checked ? field->GetAsInteger() == *checked : field->GetAsInteger() != 0;
  }
  const std::string text = field->GetAsString();
  if (rtl::SameText(text, FValueChecked)) {
    return true;
  }
  return !rtl::SameText(text, FValueUnchecked) && IsTrueWord(text);
}

void TIWDBCheckBox::WriteColumn(db::TField& field, bool checked) const {
  const db::TFieldType type = field.GetDataType();
  if (type == db::TFieldType::ftBoolean) {
    field.SetAsBoolean(checked);
  } else if (IsIntegerType(type)) {
    const auto number = AsNumber(checked ? FValueChecked : FValueUnchecked);
    field.SetAsInteger(number.value_or(checked ? 1 : 0));
  } else {
    field.SetAsString(checked ? FValueChecked : FValueUnchecked);
  }
}

void TIWDBCheckBox::Render(TRenderContext& context) const {
  const bool submits = context.IsEnabled(*this) && (!FBinding.IsBound() || FBinding.IsEditing());
  TStyle style;
  GetFont().AppendCss(style);
  THtmlWriter& html = context.Html();
  context.OpenControl("label", *this, "iw-check", style);
  html.Open("input");
  html.Attribute("type", "checkbox");
  html.Attribute("name", GetName());
  html.Attribute("value", "on");
  html.Flag("checked", GetChecked());
  html.Flag("disabled", !submits);
  html.Flag("autofocus", submits && context.ClaimFocus());
  if (FCaption.empty()) {
    context.AccessibleName(*this);
  }
  html.Close();
  html.Text(" ");
  html.Text(FCaption);
  html.Close();
  context.Record(*this, {.TakesValue = submits,
                         .Value = GetChecked() ? std::optional<std::string>("on") : std::nullopt});
}

bool TIWDBCheckBox::AcceptsValue(std::string_view value) const {
  return value == "on";
}

void TIWDBCheckBox::ApplyValue(const std::optional<std::string>& value) {
  const bool checked = value.has_value();
  if (!FBinding.IsBound()) {
    FChecked = checked;
    return;
  }
  if (db::TField* field = FBinding.IsEditing() ? FBinding.Field() : nullptr) {
    WriteColumn(*field, checked);
  }
}

}  // namespace web
