// The error the demo raises for what a person starting it can get wrong (a bad option, a CSV file
// that does not fit, a store that cannot be opened); main prints its message.
#pragma once

#include <stdexcept>

namespace demo {

class DemoError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace demo
