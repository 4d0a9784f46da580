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

// One line a control writes, `Indent` columns right of the control's place, `Row` rows below it.
struct TLine {
  int Row;
  int Indent;
  std::string Text;
};

// What a control writes, from its place on the grid.
struct TDrawing {
  int Row;
  int Column;
  std::vector<TLine> Lines;
  bool Dimmed;  // the control is disabled
};

int Columns(int pixels) {
  return std::max(1, (pixels + kPixelsPerColumn - 1) / kPixelsPerColumn);
}

int Length(const std::string& text) {
  return static_cast<int>(Characters(text).size());
}

std::string Padded(std::string text, int width) {
  const int length = Length(text);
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

std::vector<TLine> TreeLines(const TTreeView& tree) {
  const int rows = std::max(1, tree.GetHeight() / kPixelsPerRow);
  std::vector<TLine> lines;
  for (const TTreeNode* node : tree.VisibleNodes()) {
    if (static_cast<int>(lines.size()) == rows) {
      break;
    }
    const char* sign = !node->HasChildren() ? "  " : node->GetExpanded() ? "- " : "+ ";
    const std::string text = node->GetSelected() ? "[" + node->GetText() + "]" : node->GetText();
    // A row stays inside the tree's box, so that a long one does not run into what stands beside.
    const std::string indented =
        std::string(static_cast<size_t>(2 * node->GetLevel()), ' ') + sign + text;
    lines.push_back({static_cast<int>(lines.size()), 0,
                     tree.GetWidth() > 0 ? Clipped(indented, Columns(tree.GetWidth())) : indented});
  }
  if (lines.empty()) {
    lines.push_back({0, 0, "(empty)"});
  }
  return lines;
}

std::vector<TLine> LinesOf(const TControl& control) {
  if (const auto* button = dynamic_cast<const TButton*>(&control)) {
    const char* const edge = button->GetEnabled() ? " " : "-";
    return {{0, 0, '[' + (edge + button->GetCaption()) + edge + ']'}};
  }
  if (const auto* edit = dynamic_cast<const TEdit*>(&control)) {
    return {{0, 0, '[' + Padded(edit->GetText(), Columns(edit->GetWidth()) - 2) + "]"}};
  }
  if (const auto* radio = dynamic_cast<const TRadioGroup*>(&control)) {
    std::vector<TLine> lines = {{0, 0, radio->GetCaption()}};
    for (int i = 0; i < radio->GetItems()->Count(); ++i) {
      lines.push_back(
          {1 + i, 1, (i == radio->GetItemIndex() ? "(*) " : "( ) ") + radio->GetItems()->Get(i)});
    }
    return lines;
  }
  if (const auto* tree = dynamic_cast<const TTreeView*>(&control)) {
    return TreeLines(*tree);
  }
  if (const auto* bevel = dynamic_cast<const TBevel*>(&control)) {
    const int row = bevel->GetShape() == TBevelShape::bsBottomLine
                        ? std::max(0, bevel->GetHeight() / kPixelsPerRow - 1)
                        : 0;
    return {{row, 0, std::string(static_cast<size_t>(Columns(bevel->GetWidth())), '-')}};
  }
  if (const auto* image = dynamic_cast<const TImage*>(&control)) {
    const TBitmap& picture = *image->GetPicture();
    return {{0, 0,
             picture.Empty() ? "[picture]"
                             : "[picture " + picture.GetResourceName() + " " +
                                   std::to_string(picture.GetWidth()) + "x" +
                                   std::to_string(picture.GetHeight()) + "]"}};
  }
  if (const auto* label = dynamic_cast<const TLabel*>(&control);
      label != nullptr && label->GetWordWrap()) {
    std::vector<TLine> lines;
    for (std::string& line : Wrapped(label->GetCaption(), Columns(label->GetWidth()),
                                     std::max(1, label->GetHeight() / kPixelsPerRow))) {
      lines.push_back({static_cast<int>(lines.size()), 0, std::move(line)});
    }
    return lines;
  }
  if (dynamic_cast<const TLinkLabel*>(&control) != nullptr) {
    return {{0, 0, "<" + control.GetCaption() + ">"}};
  }
  return {{0, 0, control.GetCaption()}};
}

// `text` in pieces of at most `width` characters, broken after a blank where one is near enough.
std::vector<std::string> PiecesOf(const std::string& text, int width) {
  const std::vector<std::string> characters = Characters(text);
  const auto count = static_cast<int>(characters.size());
  std::vector<std::string> pieces;
  int start = 0;
  do {
    int end = std::min(count, start + width);
    if (end < count) {
      for (int blank = end; blank > start + width / 2; --blank) {
        if (characters[static_cast<size_t>(blank - 1)] == " ") {
          end = blank;
          break;
        }
      }
    }
    std::string piece;
    for (int i = start; i < end; ++i) {
      piece += characters[static_cast<size_t>(i)];
    }
    pieces.push_back(std::move(piece));
    start = end;
  } while (start < count);
  return pieces;
}

// The grid's width: the form's, widened to what its caption and controls write, up to `most`.
// It is never narrower than the form, so that controls keep their places.
int GridColumns(const TForm& form, const std::vector<TDrawing>& drawings, int most) {
  const int formColumns = Columns(form.GetClientWidth());
  int columns = Length(form.GetCaption()) + 3;
  for (const TDrawing& drawing : drawings) {
    for (const TLine& line : drawing.Lines) {
      columns = std::max(columns, drawing.Column + line.Indent + Length(line.Text));
    }
  }
  return std::max(formColumns, std::min(columns, most));
}

// Where the drawings' lines go on a grid `columns` wide: a line longer than the room right of
// its place goes on in rows added below it.
class TLayout {
 public:
  TLayout(int formRows, int columns)
      : FColumns(columns), FAdded(static_cast<size_t>(formRows), 0) {}

  // Reserves the rows the lines of `drawing` wrap onto.
  void Fit(const TDrawing& drawing) {
    for (const TLine& line : drawing.Lines) {
      const int row = drawing.Row + line.Row;
      if (row >= 0 && row < Rows()) {
        const auto extra = static_cast<int>(PiecesOf(line.Text, Room(drawing, line)).size()) - 1;
        FAdded[static_cast<size_t>(row)] = std::max(FAdded[static_cast<size_t>(row)], extra);
      }
    }
  }

  // The grid's row for the form's `row` (which may be one past its last).
  int RowOf(int row) const {
    int at = row;
    for (int before = 0; before < std::min(row, Rows()); ++before) {
      at += FAdded[static_cast<size_t>(before)];
    }
    return at;
  }

  // The columns right of where `line` starts.
  int Room(const TDrawing& drawing, const TLine& line) const {
    return std::max(1, FColumns - drawing.Column - line.Indent);
  }

 private:
  int Rows() const { return static_cast<int>(FAdded.size()); }

  int FColumns;
  std::vector<int> FAdded;  // rows added below each of the form's rows
};

class TGrid {
 public:
  TGrid(int columns, int rows)
      : FColumns(columns), FCells(static_cast<size_t>(rows), Row(static_cast<size_t>(columns))) {}

  int Rows() const { return static_cast<int>(FCells.size()); }

  void Put(int row, int column, const std::string& text, bool dimmed = false) {
    if (row < 0 || row >= Rows()) {
      return;
    }
    for (const std::string& c : Characters(text)) {
      if (column >= 0 && column < FColumns) {
        // Control characters would move a terminal's cursor; they are shown as '?'.
        FCells[static_cast<size_t>(row)][static_cast<size_t>(column)] = {
            static_cast<unsigned char>(c[0]) < 0x20 ? "?" : c, dimmed};
      }
      ++column;
    }
  }

  std::vector<std::string> Lines(const std::string& caption, TDrawingStyle style) const {
    std::vector<std::string> lines;
    std::string top = "+-";
    const std::vector<std::string> title = Characters(" " + caption + " ");
    for (int i = 0; i < FColumns - 1; ++i) {
      top += static_cast<size_t>(i) < title.size() ? title[static_cast<size_t>(i)] : "-";
    }
    lines.push_back(top + "+");
    for (const Row& row : FCells) {
      std::string line = "|";
      bool dimmed = false;
      for (const TCell& cell : row) {
        if (style == TDrawingStyle::Terminal && cell.Dimmed != dimmed) {
          dimmed = cell.Dimmed;
          line += dimmed ? kDim : kUndim;
        }
        line += cell.Text;
      }
      lines.push_back(line + (dimmed ? kUndim : "") + "|");
    }
    lines.push_back('+' + std::string(static_cast<size_t>(FColumns), '-') + "+");
    return lines;
  }

 private:
  static constexpr const char* kDim = "\x1b[2m";
  static constexpr const char* kUndim = "\x1b[22m";

  struct TCell {
    std::string Text = " ";
    bool Dimmed = false;
  };
  using Row = std::vector<TCell>;
  int FColumns;
  std::vector<Row> FCells;
};

}  // namespace

std::vector<std::string> DrawForm(const TForm& form, const TControl* focused, int maxColumns,
                                  TDrawingStyle style) {
  const int formRows = std::max(1, (form.GetClientHeight() + kPixelsPerRow - 1) / kPixelsPerRow);
  std::vector<TDrawing> drawings;
  const TDrawing* focusedDrawing = nullptr;
  for (const TControl* control : form.Controls()) {
    if (control->GetVisible()) {
      drawings.push_back({control->GetTop() / kPixelsPerRow, control->GetLeft() / kPixelsPerColumn,
                          LinesOf(*control), !control->GetEnabled()});
    }
  }
  const int columns = GridColumns(form, drawings, maxColumns);
  TLayout layout(formRows, columns);
  for (const TDrawing& drawing : drawings) {
    layout.Fit(drawing);
  }
  TGrid grid(columns, layout.RowOf(formRows));
  size_t index = 0;
  for (const TControl* control : form.Controls()) {
    if (!control->GetVisible()) {
      continue;
    }
    const TDrawing& drawing = drawings[index++];
    focusedDrawing = control == focused ? &drawing : focusedDrawing;
    for (const TLine& line : drawing.Lines) {
      const int row = layout.RowOf(drawing.Row + line.Row);
      int piece = 0;
      for (const std::string& text : PiecesOf(line.Text, layout.Room(drawing, line))) {
        grid.Put(row + piece++, drawing.Column + line.Indent, text, drawing.Dimmed);
      }
    }
  }
  if (focusedDrawing != nullptr) {
    grid.Put(layout.RowOf(focusedDrawing->Row), focusedDrawing->Column - 1, ">");
  }
  return grid.Lines(form.GetCaption(), style);
}

}  // namespace desktop
