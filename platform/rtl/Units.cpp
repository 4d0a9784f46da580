// The class library's unit.
#include "platform/rtl/Units.h"

namespace rtl {

constinit TUnit ClassLibraryUnit("ClassLibrary");

}  // namespace rtl
