// The grid: a table of text with a caption, columns with their captions and rows of cells, every
// text escaped by the element writer, so that names people typed show as they were typed. With a
// row limit the page shows that many rows and, while the grid holds more, a More button below
// them that shows as many again.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/web/Control.h"

namespace web {

class TIWGrid : public TIWControl {
  RTL_CLASS(TIWGrid)

 public:
  explicit TIWGrid(rtl::TComponent* AOwner);

  // Names the table for its readers; shown above it. Empty: no caption.
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string value) { FCaption = std::move(value); }
  // One caption per column, in order.
  rtl::TStringList& GetColumns() { return FColumns; }
  const rtl::TStringList& GetColumns() const { return FColumns; }
  // Rows shown before More is pressed; 0 or less shows every row.
  int GetRowLimit() const { return FRowLimit; }
  void SetRowLimit(int value) { FRowLimit = value; }
  // The most rows the page shows now: the row limit, and as many again for each press of More;
  // 0 without a limit. A host that reads its rows from a store needs give no more than one row
  // beyond these, which tells that there are more.
  int GetShownRows() const;

  // Raises EWebError, adding nothing, when the row has not one cell per column.
  void AddRow(std::vector<std::string> cells);
  void ClearRows() { FRows.clear(); }
  int GetRowCount() const { return static_cast<int>(FRows.size()); }
  // Raises rtl::EListError for a row or column outside the grid.
  const std::string& GetCell(int row, int column) const;

  void Render(TRenderContext& context) const override;
  // More was pressed.
  void FireEvent(std::string_view item, rtl::TStrings& params) override;

 private:
  // The number of rows the page shows now.
  size_t ShownCount() const;
  void RenderHead(THtmlWriter& html) const;
  void RenderMore(THtmlWriter& html, bool enabled) const;

  std::string FCaption;
  rtl::TStringList FColumns;
  int FRowLimit = 0;
  int FMorePressed = 0;
  std::vector<std::vector<std::string>> FRows;
};

}  // namespace web

#pragma GCC visibility pop
