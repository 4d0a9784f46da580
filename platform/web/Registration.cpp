// The classes a form resource may name.
#include "platform/web/Registration.h"

#include "platform/db/Registration.h"
#include "platform/rtl/TypeInfo.h"
#include "platform/web/Containers.h"
#include "platform/web/DataControls.h"
#include "platform/web/Grid.h"
#include "platform/web/Layout.h"
#include "platform/web/StdControls.h"
#include "platform/web/TreeView.h"

namespace web {

void RegisterWebClasses() {
  static const bool registered = [] {
    for (const rtl::TClassInfo* info :
         {&TIWLabel::StaticClassInfo(), &TIWButton::StaticClassInfo(), &TIWEdit::StaticClassInfo(),
          &TIWRadioGroup::StaticClassInfo(), &TIWImageFile::StaticClassInfo(),
          &TIWRegion::StaticClassInfo(), &TIWTabControl::StaticClassInfo(),
          &TIWTabPage::StaticClassInfo(), &TIWTreeView::StaticClassInfo(),
          &TIWGrid::StaticClassInfo(), &TIWContainerLayout::StaticClassInfo(),
          &TIWFlowLayout::StaticClassInfo(), &TIWStyleSheetLayout::StaticClassInfo(),
          &TIWDBEdit::StaticClassInfo(), &TIWDBLabel::StaticClassInfo(),
          &TIWDBCheckBox::StaticClassInfo()}) {
      rtl::RegisterClass(*info);
    }
    // Forms declare their data sources and data sets beside their controls.
    db::RegisterDataClasses();
    return true;
  }();
  (void)registered;
}

constinit rtl::TUnit WebFormsUnit("WebForms", &RegisterWebClasses);

}  // namespace web
