// The notifications of the security administration pages: a user or group was added, edited or
// deleted. The pages raise them with themselves as sender; the dialog component relays them to the
// host with itself as sender.
#pragma once
#pragma GCC visibility push(default)

#include <string>

#include "platform/rtl/Events.h"

namespace secdlg {

using TzylUserEvent = rtl::TEvent<rtl::TObject*, std::string>;
using TzylGroupEvent = rtl::TEvent<rtl::TObject*, std::string>;

}  // namespace secdlg

#pragma GCC visibility pop
