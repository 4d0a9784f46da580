// The class library's exception classes. `Exception` is the general exception class that the
// product raises for misconfiguration; the others name the class library's own failure kinds so
// that callers can tell a bad cast from a bad stream.
#pragma once
#pragma GCC visibility push(default)

#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// A value or object that cannot be converted or assigned to the requested kind.
class EConvertError : public Exception {
  using Exception::Exception;
};

// A cast of an object to a class it does not belong to.
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

// Malformed or hostile text given to the component reader.
class EReadError : public Exception {
  using Exception::Exception;
};

// A component operation that would break the component tree (duplicate or invalid names).
class EComponentError : public Exception {
  using Exception::Exception;
};

// An index outside a list, collection or string list.
class EListError : public Exception {
  using Exception::Exception;
};

// A variant that cannot be converted to the requested type.
class EVariantError : public Exception {
  using Exception::Exception;
};

// A published property that does not exist or cannot be written.
class EPropertyError : public Exception {
  using Exception::Exception;
};

}  // namespace rtl

#pragma GCC visibility pop
