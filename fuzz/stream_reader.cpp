// Feeds arbitrary text to the component reader, both as a new tree and into an existing root.
// The reader may refuse the text only with EReadError; anything else, a crash, a leak or a
// sanitizer report is a fault. An accepted tree must write out and read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/rtl/Streaming.h"
#include "platform/rtl/tests/SampleClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (rtl::samples::RegisterSampleClasses(), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::unique_ptr<rtl::TComponent> root = rtl::ReadComponent(text);
    const std::string written = rtl::WriteComponent(*root);
    if (rtl::WriteComponent(*rtl::ReadComponent(written)) != written) {
      std::abort();
    }
  } catch (const rtl::EReadError&) {
  }
  try {
    rtl::samples::TSampleRoot root(nullptr);
    rtl::ReadComponentInto(text, root);
  } catch (const rtl::EReadError&) {
  }
  return 0;
}
