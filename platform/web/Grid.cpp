// Rendering of the grid and its More button.
#include "platform/web/Grid.h"

#include <algorithm>

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/WebError.h"

namespace web {

const rtl::TClassInfo& TIWGrid::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWGrid, TIWControl>("TIWGrid")
          .Property("Caption", &TIWGrid::FCaption)
          .SubObject("Columns", [](const TIWGrid& g) { return &g.FColumns; })
          .Property("RowLimit", &TIWGrid::FRowLimit)
          .Default(0);
  return info;
}

TIWGrid::TIWGrid(rtl::TComponent* AOwner) : TIWControl(AOwner) {}

int TIWGrid::GetShownRows() const {
  return FRowLimit > 0 ? FRowLimit * (FMorePressed + 1) : 0;
}

void TIWGrid::AddRow(std::vector<std::string> cells) {
  if (static_cast<int>(cells.size()) != FColumns.Count()) {
    throw EWebError("Each row of " + GetName() + " needs " + std::to_string(FColumns.Count()) +
                    " cells, one per column; this one has " + std::to_string(cells.size()));
  }
  FRows.push_back(std::move(cells));
}

const std::string& TIWGrid::GetCell(int row, int column) const {
  if (row < 0 || row >= GetRowCount() || column < 0 || column >= FColumns.Count()) {
    throw rtl::EListError("Grid cell out of bounds (" + std::to_string(row) + ", " +
                          std::to_string(column) + ")");
  }
  return FRows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

size_t TIWGrid::ShownCount() const {
  const int shown = GetShownRows();
  return shown > 0 ? std::min(FRows.size(), static_cast<size_t>(shown)) : FRows.size();
}

void TIWGrid::Render(TRenderContext& context) const {
  const bool enabled = context.IsEnabled(*this);
  THtmlWriter& html = context.Html();
  context.OpenControl("div", *this, "iw-grid", TStyle());
  html.Open("table");
  if (!FCaption.empty()) {
    html.Open("caption");
    html.Text(FCaption);
    html.Close();
  }
  RenderHead(html);
  html.Open("tbody");
  const size_t shown = ShownCount();
  for (size_t row = 0; row < shown; ++row) {
    html.Open("tr");
    for (const std::string& cell : FRows[row]) {
      html.Open("td");
      html.Text(cell);
      html.Close();
    }
    html.Close();
  }
  html.Close();
  html.Close();  // table
  const bool more = shown < FRows.size();
  if (more) {
    RenderMore(html, enabled);
  }
  html.Close();
  context.Record(*this, {.Actionable = more && enabled});
}

void TIWGrid::RenderHead(THtmlWriter& html) const {
  html.Open("thead");
  html.Open("tr");
  for (int i = 0; i < FColumns.Count(); ++i) {
    html.Open("th");
    html.Attribute("scope", "col");
    html.Text(FColumns[i]);
    html.Close();
  }
  html.Close();
  html.Close();
}

// A submit button of the grid's own, so that it posts like any button, with or without the
// page's script.
void TIWGrid::RenderMore(THtmlWriter& html, bool enabled) const {
  html.Open("button");
  html.Attribute("type", "submit");
  html.Attribute("id", GetName() + "-more");
  html.Attribute("class", "iw-button iw-grid-more");
  html.Attribute("name", "IW_Event");
  html.Attribute("value", GetName());
  html.Flag("disabled", !enabled);
  html.Text("More");
  html.Close();
}

void TIWGrid::FireEvent(std::string_view /*item*/, rtl::TStrings& /*params*/) {
  ++FMorePressed;
}

}  // namespace web
