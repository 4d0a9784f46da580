// The resources of the package module: the pictures that the pages show in the browser (GIFs
// registered with the internal-files registry under their /files/ URLs by the forms and
// components that show them), the palette bitmaps named after the components, the package icon,
// the form resources of the package's pages, the about box's form and banner, and the forms of
// the store's design-time dialogs.
#pragma once
#pragma GCC visibility push(default)

#include "platform/rtl/Resources.h"

namespace pkg {

// The eleven IW_GFX_... GIFs, the four palette bitmaps (TZYLIWSECURITYDLG,
// TZYLIWCHANGEPASSWORDDLG, TZYLIWFORMPOLICYDLG, TZYLIWLOGINDLG) and the icon group MAINICON,
// encoded at build time from the source art.
const rtl::TResourceTable& ImageResources();

// PACKAGEINFO, DESCRIPTION, PACKAGEOPTIONS and VERSION (file and product version 1.0.0.0).
const rtl::TResourceTable& DescriptionResources();

// Every resource table of the package module, under the package's name. The loadable module
// registers it (rtl::RegisterModule) when it is loaded and unregisters it before it is unloaded;
// nothing is registered by merely linking the package.
const rtl::TResourceModule& PackageModule();

}  // namespace pkg

#pragma GCC visibility pop
