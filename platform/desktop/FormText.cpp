// Drawing forms as text: a grid of cells (one UTF-8 character each) that every control writes its
// own look into, clipped to the form.
#include "platform/desktop/FormText.h"

#include <algorithm>
#include <sstream>

#include "platform/desktop/TreeView.h"

namespace desktop {
namespace {

// The UTF-8 characters of `text`, one string each.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, text.size() - i);
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

class TGrid {
 public:
  TGrid(int columns, int rows)
      : FColumns(columns), FCells(static_cast<size_t>(rows), Row(columns, " ")) {}

  int Rows() const { return static_cast<int>(FCells.size()); }

  void Put(int row, int column, const std::string& text) {
    if (row < 0 || row >= Rows()) {
      return;
    }
    for (const std::string& c : Characters(text)) {
      if (column >= 0 && column < FColumns) {
        // Control characters would move a terminal's cursor; they are shown as '?'.
        FCells[static_cast<size_t>(row)][static_cast<size_t>(column)] =
            static_cast<unsigned char>(c[0]) < 0x20 ? "?" : c;
      }
      ++column;
    }
  }

  std::vector<std::string> Lines(const std::string& caption) const {
    std::vector<std::string> lines;
    std::string top = "+-";
    const std::vector<std::string> title = Characters(" " + caption + " ");
    for (int i = 0; i < FColumns - 1; ++i) {
      top += static_cast<size_t>(i) < title.size() ? title[static_cast<size_t>(i)] : "-";
    }
    lines.push_back(top + "+");
    for (const Row& row : FCells) {
      std::string line = "|";
      for (const std::string& cell : row) {
        line += cell;
      }
      lines.push_back(line + "|");
    }
    lines.push_back("+" + std::string(static_cast<size_t>(FColumns), '-') + "+");
    return lines;
  }

 private:
  using Row = std::vector<std::string>;
  int FColumns;
  std::vector<Row> FCells;
};

int Columns(int pixels) {
  return std::max(1, (pixels + kPixelsPerColumn - 1) / kPixelsPerColumn);
}

std::string Padded(std::string text, int width) {
  const int length = static_cast<int>(Characters(text).size());
  if (length < width) {
    text.append(static_cast<size_t>(width - length), ' ');
  }
  return text;
}

// The first `width` characters of `text`.
std::string Clipped(const std::string& text, int width) {
  std::string out;
  const std::vector<std::string> characters = Characters(text);
  for (size_t i = 0; i < characters.size() && i < static_cast<size_t>(width); ++i) {
    out += characters[i];
  }
  return out;
}

// `text` broken at blanks into lines of at most `width` characters (a longer word is cut), at
// most `rows` of them.
std::vector<std::string> Wrapped(const std::string& text, int width, int rows) {
  std::vector<std::string> lines;
  std::string line;
  int used = 0;  // characters in `line`
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    const int length = std::min(width, static_cast<int>(Characters(word).size()));
    if (used > 0 && used + 1 + length > width) {
      lines.push_back(std::move(line));
      line.clear();
      used = 0;
    }
    if (used > 0) {
      line += ' ';
      ++used;
    }
    line += Clipped(word, length);
    used += length;
  }
  if (used > 0) {
    lines.push_back(std::move(line));
  }
  if (lines.size() > static_cast<size_t>(rows)) {
    lines.resize(static_cast<size_t>(rows));
  }
  return lines;
}

void DrawTree(TGrid& grid, int row, int column, const TTreeView& tree) {
  const int rows = std::max(1, tree.GetHeight() / kPixelsPerRow);
  int shown = 0;
  for (const TTreeNode* node : tree.VisibleNodes()) {
    if (shown == rows) {
      break;
    }
    const char* sign = !node->HasChildren() ? "  " : node->GetExpanded() ? "- " : "+ ";
    const std::string text = node->GetSelected() ? "[" + node->GetText() + "]" : node->GetText();
    // A row stays inside the tree's box, so that a long one does not run into what stands beside.
    const std::string indented =
        std::string(static_cast<size_t>(2 * node->GetLevel()), ' ') + sign + text;
    grid.Put(row + shown++, column,
             tree.GetWidth() > 0 ? Clipped(indented, Columns(tree.GetWidth())) : indented);
  }
  if (shown == 0) {
    grid.Put(row, column, "(empty)");
  }
}

void DrawControl(TGrid& grid, const TControl& control) {
  const int row = control.GetTop() / kPixelsPerRow;
  const int column = control.GetLeft() / kPixelsPerColumn;
  if (const auto* button = dynamic_cast<const TButton*>(&control)) {
    grid.Put(row, column, "[ " + button->GetCaption() + " ]");
  } else if (const auto* edit = dynamic_cast<const TEdit*>(&control)) {
    grid.Put(row, column, "[" + Padded(edit->GetText(), Columns(edit->GetWidth()) - 2) + "]");
  } else if (const auto* radio = dynamic_cast<const TRadioGroup*>(&control)) {
    grid.Put(row, column, radio->GetCaption());
    for (int i = 0; i < radio->GetItems()->Count(); ++i) {
      grid.Put(row + 1 + i, column + 1,
               (i == radio->GetItemIndex() ? "(*) " : "( ) ") + radio->GetItems()->Get(i));
    }
  } else if (const auto* tree = dynamic_cast<const TTreeView*>(&control)) {
    DrawTree(grid, row, column, *tree);
  } else if (const auto* bevel = dynamic_cast<const TBevel*>(&control)) {
    const int line = bevel->GetShape() == TBevelShape::bsBottomLine
                         ? row + std::max(0, bevel->GetHeight() / kPixelsPerRow - 1)
                         : row;
    grid.Put(line, column, std::string(static_cast<size_t>(Columns(bevel->GetWidth())), '-'));
  } else if (const auto* image = dynamic_cast<const TImage*>(&control)) {
    const TBitmap& picture = *image->GetPicture();
    grid.Put(row, column,
             picture.Empty() ? "[picture]"
                             : "[picture " + picture.GetResourceName() + " " +
                                   std::to_string(picture.GetWidth()) + "x" +
                                   std::to_string(picture.GetHeight()) + "]");
  } else if (const auto* label = dynamic_cast<const TLabel*>(&control);
             label != nullptr && label->GetWordWrap()) {
    const std::vector<std::string> lines = Wrapped(label->GetCaption(), Columns(label->GetWidth()),
                                                   std::max(1, label->GetHeight() / kPixelsPerRow));
    for (size_t i = 0; i < lines.size(); ++i) {
      grid.Put(row + static_cast<int>(i), column, lines[i]);
    }
  } else if (dynamic_cast<const TLinkLabel*>(&control) != nullptr) {
    grid.Put(row, column, "<" + control.GetCaption() + ">");
  } else {
    grid.Put(row, column, control.GetCaption());
  }
}

}  // namespace

std::vector<std::string> DrawForm(const TForm& form, const TControl* focused) {
  TGrid grid(Columns(form.GetClientWidth()),
             std::max(1, (form.GetClientHeight() + kPixelsPerRow - 1) / kPixelsPerRow));
  for (const TControl* control : form.Controls()) {
    if (control->GetVisible()) {
      DrawControl(grid, *control);
    }
  }
  if (focused != nullptr) {
    grid.Put(focused->GetTop() / kPixelsPerRow, focused->GetLeft() / kPixelsPerColumn - 1, ">");
  }
  return grid.Lines(form.GetCaption());
}

}  // namespace desktop
