// Makes the web controls, and the data layer's components that forms hold beside them, creatable
// by class name, which the form reader needs. Idempotent and
// thread-safe; forms and the application call it before reading any form resource.
#pragma once

namespace web {

void RegisterWebClasses();

}  // namespace web
