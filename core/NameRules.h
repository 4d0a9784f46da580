// The rules a name in the store keeps (a user, group or permission name) and those of the texts
// that describe one (a full name, a group's description). A name must be a line a person can read
// and tell apart from others as it is shown: not empty, valid UTF-8, without control characters
// or characters that change the direction of text, without white space at either end, and short
// enough to show. Each refusal is a sentence that begins with the field's label.
#pragma once
#pragma GCC visibility push(default)

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Longest name and longest descriptive text, in code points.
inline constexpr size_t kMaxNameLength = 150;
inline constexpr size_t kMaxTextLength = 255;

// Why `name` cannot be a name, as a sentence naming the field by `label` ("User name must not be
// empty."); nullopt when it can.
std::optional<std::string> NameProblem(std::string_view label, std::string_view name);

// Why `text` cannot be a descriptive text (it is not valid UTF-8, or is longer than
// kMaxTextLength), as a sentence naming the field by `label`; nullopt when it can.
std::optional<std::string> TextProblem(std::string_view label, std::string_view text);

}  // namespace core

#pragma GCC visibility pop
