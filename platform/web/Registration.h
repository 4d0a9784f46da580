// Makes the web controls creatable by class name, which the form reader needs. Idempotent and
// thread-safe; forms and the application call it before reading any form resource.
#pragma once

namespace web {

void RegisterWebClasses();

}  // namespace web
