// The package module's resource table.
#include "package/PackageResources.h"

#include "change_password/FormResources.h"
#include "core_design/FormResources.h"
#include "design_time/DesignResources.h"
#include "form_policy/FormResources.h"
#include "security_dialog/FormResources.h"

namespace pkg {

const rtl::TResourceModule& PackageModule() {
  static const rtl::TResourceModule module(
      "IW14KLDUIDXE9upd",
      {&ImageResources(), &DescriptionResources(), &secdlg::FormResources(),
       &formpolicy::FormResources(), &changepassword::FormResources(), &dt::DesignResources(),
       &coredesign::FormResources()});
  return module;
}

}  // namespace pkg
