// The version property and the about box. The security manager's and the form policy's Version
// property always shows the package's version, takes no typed value, and opens the about box,
// which shows the product's title with the version and links to the maker's web site and its
// support and sales addresses.
#pragma once
#pragma GCC visibility push(default)

#include "platform/desktop/Forms.h"
#include "platform/ide/PropertyEditors.h"

namespace dt {

class TVersionEditor : public ide::TPropertyEditor {
  RTL_CLASS(TVersionEditor)

 public:
  bool AllEqual() override;
  // Shows the about box modally; the result is ignored and the box destroyed in any case.
  void Edit() override;
  ide::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  // Ignores `Value`: the version is the package's, never typed.
  void SetValue(const std::string& Value) override;
};

// Laid out by its form resource (the banner, the title, three captioned links, the notice, OK).
class TfrmAboutZylUtilities : public desktop::TForm {
  RTL_CLASS(TfrmAboutZylUtilities)

 public:
  using TForm::TForm;
  // Creates the form without an owner and reads its resource, which runs FormCreate.
  static std::unique_ptr<TfrmAboutZylUtilities> Create();

  void FormCreate(rtl::TObject* Sender);
  void Label1Click(rtl::TObject* Sender);
  void Label5Click(rtl::TObject* Sender);
  void Label7Click(rtl::TObject* Sender);

  desktop::TImage* Image1 = nullptr;
  desktop::TLabel* labTitle = nullptr;
  desktop::TLabel* Label4 = nullptr;
  desktop::TLinkLabel* Label1 = nullptr;
  desktop::TLabel* Label3 = nullptr;
  desktop::TLinkLabel* Label5 = nullptr;
  desktop::TLabel* Label6 = nullptr;
  desktop::TLinkLabel* Label7 = nullptr;
  desktop::TBevel* Bevel1 = nullptr;
  desktop::TLabel* Label8 = nullptr;
  desktop::TButton* btnOK = nullptr;

 private:
  void ShowProductSettings();
};

}  // namespace dt

#pragma GCC visibility pop
