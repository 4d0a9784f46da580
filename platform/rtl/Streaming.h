// Text streaming of component trees. The writer stores published properties that differ from
// their declared defaults; the reader creates components by registered class name, sets their
// properties, resolves references by name once the whole tree is read, binds events to published
// methods of the root and calls Loaded on every component it read. Format:
//
//   object Form1: TMainForm
//     Caption = "Security \"admin\"\n"
//     Enabled = False
//     Items = ("one" "two")
//     UserBindary {
//       DataSource = dsUsers
//     }
//     Policies = <
//       item
//         PolicyName = "p"
//       end
//     >
//     OnClick = btCloseClick
//     object btClose: TIWButton
//       Caption = "Close"
//     end
//   end
//
// Strings are double-quoted; \\ \" \n \r \t and \xHH escape any byte. Malformed input raises
// EReadError with line and column, and nothing the failed read created survives it.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Component.h"

namespace rtl {

std::string WriteComponent(const TComponent& root);

// Reads a tree whose root is created by its registered class name; the caller owns the result.
std::unique_ptr<TComponent> ReadComponent(std::string_view text);

// Reads a tree into an existing root (a form reading its resource): the root's class must be the
// stored class or derive from it; the root keeps its identity and receives properties, children,
// field bindings and event bindings.
void ReadComponentInto(std::string_view text, TComponent& root);

// Design time: reads a stored form into `root`, a designer's stand-in for the form's own class
// (which exists only in the form's program), whatever class the text names, and returns that
// name. The tree is marked as being designed, so events keep their method names unbound and no
// handler of the form runs.
std::string ReadDesignedComponent(std::string_view text, TComponent& root);

// Writes `root` under `className`: a designer's root saved as the class it stands in for.
std::string WriteComponent(const TComponent& root, std::string_view className);

}  // namespace rtl

#pragma GCC visibility pop
