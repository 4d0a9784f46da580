// Data-aware controls: an edit, a label and a check box bound to a column of the current record
// of a data source's data set. They show the column's value; on a post-back the edit and the
// check box write the entered value into the current record, but only while the data set is in
// edit or insert mode, and they never change its state themselves (a bound edit or box renders
// read-only while the data set is browsing). Without a data source they behave as plain controls.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "platform/db/DataSource.h"
#include "platform/web/StdControls.h"

namespace web {

// The link of one control to its column. The data source is not owned; its removal notice (also
// across owners) clears it.
class TIWDataBinding {
 public:
  explicit TIWDataBinding(rtl::TComponent& control) : FDataSource(&control) {}
  TIWDataBinding(const TIWDataBinding&) = delete;
  TIWDataBinding& operator=(const TIWDataBinding&) = delete;

  db::TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(db::TDataSource* value) { FDataSource = value; }
  const std::string& GetDataField() const { return FDataField; }
  void SetDataField(std::string value) { FDataField = std::move(value); }

  // Whether a data source with a data set is set.
  bool IsBound() const;
  // The column in the current record; null while unbound or the data set is closed. Raises the
  // data layer's "Field 'X' not found" for a column the open data set does not have.
  db::TField* Field() const;
  // The column's value as text (empty while the data set is closed); `unbound` while unbound.
  std::string Text(const std::string& unbound) const;
  // Whether the data set is in edit or insert mode.
  bool IsEditing() const;

 private:
  rtl::TComponentRef<db::TDataSource> FDataSource;
  std::string FDataField;
};

class TIWDBEdit : public TIWEdit {
  RTL_CLASS(TIWDBEdit)

 public:
  explicit TIWDBEdit(rtl::TComponent* AOwner);

  db::TDataSource* GetDataSource() const { return FBinding.GetDataSource(); }
  void SetDataSource(db::TDataSource* value) { FBinding.SetDataSource(value); }
  const std::string& GetDataField() const { return FBinding.GetDataField(); }
  void SetDataField(std::string value) { FBinding.SetDataField(std::move(value)); }

  // Keeps the submitted text as Text and, while the data set is editing, writes it into the
  // column; a password box submitted empty leaves the column as it was.
  void ApplyValue(const std::optional<std::string>& value) override;

 protected:
  std::string DisplayText() const override;
  bool SubmitsValue(const TRenderContext& context) const override;

 private:
  TIWDataBinding FBinding{*this};
};

class TIWDBLabel : public TIWLabel {
  RTL_CLASS(TIWDBLabel)

 public:
  explicit TIWDBLabel(rtl::TComponent* AOwner);

  db::TDataSource* GetDataSource() const { return FBinding.GetDataSource(); }
  void SetDataSource(db::TDataSource* value) { FBinding.SetDataSource(value); }
  const std::string& GetDataField() const { return FBinding.GetDataField(); }
  void SetDataField(std::string value) { FBinding.SetDataField(std::move(value)); }

 protected:
  std::string DisplayCaption() const override;

 private:
  TIWDataBinding FBinding{*this};
};

// A check box with a caption. Bound to a column, it maps checked and unchecked onto the column's
// type: a Boolean column holds true or false; a text column ValueChecked or ValueUnchecked (and
// reads "T", "True", "Y", "Yes" or "1" as checked when it holds neither); an integer column the
// two values as numbers, or 1 and 0 when they are not numbers.
class TIWDBCheckBox : public TIWControl {
  RTL_CLASS(TIWDBCheckBox)

 public:
  explicit TIWDBCheckBox(rtl::TComponent* AOwner);

  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  const std::string& GetValueChecked() const { return FValueChecked; }
  void SetValueChecked(std::string value) { FValueChecked = std::move(value); }
  const std::string& GetValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(std::string value) { FValueUnchecked = std::move(value); }
  // The state of an unbound box; a bound box reads its column.
  bool GetChecked() const;
  void SetChecked(bool value) { FChecked = value; }
  db::TDataSource* GetDataSource() const { return FBinding.GetDataSource(); }
  void SetDataSource(db::TDataSource* value) { FBinding.SetDataSource(value); }
  const std::string& GetDataField() const { return FBinding.GetDataField(); }
  void SetDataField(std::string value) { FBinding.SetDataField(std::move(value)); }

  void Render(TRenderContext& context) const override;
  bool AcceptsValue(std::string_view value) const override;
  void ApplyValue(const std::optional<std::string>& value) override;

 private:
  void WriteColumn(db::TField& field, bool checked) const;

  std::string FCaption;
  std::string FValueChecked = "true";
  std::string FValueUnchecked = "false";
  bool FChecked = false;
  TIWDataBinding FBinding{*this};
};

}  // namespace web

#pragma GCC visibility pop
