// The version editor and the about box's handlers; the box's settings come from ProductSettings.h
// and its layout from its form resource.
#include "design_time/uIWAboutZYLSecurity.h"

#include "design_time/ProductSettings.h"
#include "platform/desktop/Presenter.h"
#include "platform/rtl/ClassBuilder.h"

namespace dt {

bool TVersionEditor::AllEqual() {
  return EveryObjectLikeTheFirst([this](int i) { return GetStrValueAt(i) == GetStrValue(); });
}

void TVersionEditor::Edit() {
  const std::unique_ptr<TfrmAboutZylUtilities> box = TfrmAboutZylUtilities::Create();
  box->ShowModal();
}

ide::TPropertyAttributes TVersionEditor::GetAttributes() {
  return ide::paDialog | ide::paMultiSelect | ide::paRevertable;
}

std::string TVersionEditor::GetValue() {
  return kProductVersion;
}

void TVersionEditor::SetValue(const std::string& /*Value*/) {}

const rtl::TClassInfo& TVersionEditor::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TVersionEditor, ide::TPropertyEditor>("TVersionEditor");
  return info;
}

std::unique_ptr<TfrmAboutZylUtilities> TfrmAboutZylUtilities::Create() {
  auto form = std::make_unique<TfrmAboutZylUtilities>(nullptr);
  form->LoadFromResource();
  return form;
}

void TfrmAboutZylUtilities::FormCreate(rtl::TObject* /*Sender*/) {
  ShowProductSettings();
  labTitle->SetCaption(labTitle->GetCaption() + kProductVersion);
}

// The resource lays the box out; the texts that are the product's settings come from here.
void TfrmAboutZylUtilities::ShowProductSettings() {
  SetCaption(std::string("About ") + kProductTitle);
  labTitle->SetCaption(std::string(kProductTitle) + " ");
  Label1->SetCaption(kMakerWebAddress);
  Label5->SetCaption(kSupportEmail);
  Label7->SetCaption(kSalesEmail);
  Label8->SetCaption(kMakerNotice);
}

void TfrmAboutZylUtilities::Label1Click(rtl::TObject* /*Sender*/) {
  desktop::ShellOpen(Label1->GetCaption());
}

void TfrmAboutZylUtilities::Label5Click(rtl::TObject* /*Sender*/) {
  desktop::ShellOpen("mailto:" + Label5->GetCaption());
}

void TfrmAboutZylUtilities::Label7Click(rtl::TObject* /*Sender*/) {
  desktop::ShellOpen("mailto:" + Label7->GetCaption());
}

const rtl::TClassInfo& TfrmAboutZylUtilities::StaticClassInfo() {
  using T = TfrmAboutZylUtilities;
  static const rtl::TClassInfo info = rtl::TClassBuilder<T, desktop::TForm>("TfrmAboutZylUtilities")
                                          .Method("FormCreate", &T::FormCreate)
                                          .Method("Label1Click", &T::Label1Click)
                                          .Method("Label5Click", &T::Label5Click)
                                          .Method("Label7Click", &T::Label7Click)
                                          .Field("Image1", &T::Image1)
                                          .Field("labTitle", &T::labTitle)
                                          .Field("Label4", &T::Label4)
                                          .Field("Label1", &T::Label1)
                                          .Field("Label3", &T::Label3)
                                          .Field("Label5", &T::Label5)
                                          .Field("Label6", &T::Label6)
                                          .Field("Label7", &T::Label7)
                                          .Field("Bevel1", &T::Bevel1)
                                          .Field("Label8", &T::Label8)
                                          .Field("btnOK", &T::btnOK);
  return info;
}

}  // namespace dt
