// The designer's root for a stored web form: it stands in for the form's own class (which exists
// only in the form's program) and publishes what a web form's root stores, so the designer reads,
// shows and writes those settings; its events only name their handlers.
#pragma once

#include <string>

#include "platform/rtl/Component.h"
#include "platform/rtl/Events.h"

namespace designer {

class TDesignedForm : public rtl::TComponent {
  RTL_CLASS(TDesignedForm)

 public:
  explicit TDesignedForm(rtl::TComponent* AOwner) : TComponent(AOwner) {}

 private:
  std::string FTitle;
  int FWidth = 0;
  int FHeight = 0;
  bool FLockUntilLoaded = false;
  bool FLockOnSubmit = false;
  rtl::TNotifyEvent FOnCreate;
  rtl::TNotifyEvent FOnRender;
};

}  // namespace designer
