// The designer's modified notice.
#include "platform/ide/Designer.h"

namespace ide {

void TDesigner::Modified() {
  FModified = true;
  if (FOnModified) {
    FOnModified();
  }
}

}  // namespace ide
