// Regions, tab controls and tab pages.
#include "platform/web/Containers.h"

#include "platform/rtl/ClassBuilder.h"
#include "platform/web/Form.h"
#include "platform/web/Request.h"
#include "platform/web/WebError.h"

namespace web {
namespace {

std::string TabId(const TIWTabControl& tabs, size_t index) {
  return tabs.GetName() + "-t" + std::to_string(index);
}

}  // namespace

// --- TIWRegion ----------------------------------------------------------------------------------

const rtl::TClassInfo& TIWRegion::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWRegion, TIWContainer>("TIWRegion")
                                          .Property("Color", &TIWRegion::FColor)
                                          .Default(clNone)
                                          .Property("BorderWidth", &TIWRegion::FBorderWidth)
                                          .Default(0)
                                          .Property("BorderColor", &TIWRegion::FBorderColor)
                                          .Default(clBlack);
  return info;
}

TIWRegion::TIWRegion(rtl::TComponent* AOwner) : TIWContainer(AOwner) {}

TStyle TIWRegion::BoxStyle() const {
  TStyle style;
  style.Color("background-color", FColor);
  if (FBorderWidth > 0) {
    std::string border = std::to_string(FBorderWidth) + "px solid ";
    if (!AppendCssColor(border, FBorderColor)) {
      border += "currentColor";
    }
    style.Declare("border", border).Declare("box-sizing", "border-box");
  }
  return style;
}

void TIWRegion::Render(TRenderContext& context) const {
  TStyle style = BoxStyle();
  context.AppendContainerStyle(style);
  context.OpenControl("div", *this, "iw-region", style);
  context.RenderChildren(this);
  context.Html().Close();
}

// --- TIWTabControl ------------------------------------------------------------------------------

const rtl::TClassInfo& TIWTabControl::StaticClassInfo() {
  static const rtl::TClassInfo info =
      rtl::TClassBuilder<TIWTabControl, TIWContainer>("TIWTabControl")
          .Property("ActivePage", &TIWTabControl::FActivePage)
          .Default(0)
          .Property("ActiveTabColor", &TIWTabControl::FActiveTabColor)
          .Default(clNone)
          .Property("InactiveTabColor", &TIWTabControl::FInactiveTabColor)
          .Default(clNone)
          .SubObject("ActiveTabFont", [](const TIWTabControl& t) { return &t.FActiveTabFont; })
          .SubObject("InactiveTabFont", [](const TIWTabControl& t) { return &t.FInactiveTabFont; });
  return info;
}

TIWTabControl::TIWTabControl(rtl::TComponent* AOwner) : TIWContainer(AOwner) {}

std::vector<TIWTabPage*> TIWTabControl::GetPages() const {
  std::vector<TIWTabPage*> pages;
  if (const rtl::TComponent* owner = GetOwner()) {
    // The parent is asked first: a form has many components and few of them are this control's
    // pages.
    for (int i = 0; i < owner->GetComponentCount(); ++i) {
      rtl::TComponent* component = owner->GetComponent(i);
      if (component->GetParentComponent() != this) {
        continue;
      }
      if (auto* page = dynamic_cast<TIWTabPage*>(component)) {
        pages.push_back(page);
      }
    }
  }
  return pages;
}

int TIWTabControl::ShownPage() const {
  return ShownPage(GetPages());
}

int TIWTabControl::ShownPage(const std::vector<TIWTabPage*>& pages) const {
  const auto count = static_cast<int>(pages.size());
  if (FActivePage >= 0 && FActivePage < count &&
      pages[static_cast<size_t>(FActivePage)]->GetVisible()) {
    return FActivePage;
  }
  for (int i = 0; i < count; ++i) {
    if (pages[static_cast<size_t>(i)]->GetVisible()) {
      return i;
    }
  }
  return -1;
}

void TIWTabControl::CheckChild(const TIWControl& control) const {
  if (dynamic_cast<const TIWTabPage*>(&control) == nullptr) {
    throw EWebError("Only tab pages can be placed on tab control " + GetName() + "; " +
                    control.GetName() + " is a " + control.ClassName());
  }
}

TStyle TIWTabControl::TabStripStyle() const {
  // The browser switches pages without the server, so both looks travel as custom properties
  // and the style sheet applies them by aria-selected.
  TStyle style;
  style.Color("--iw-on-bg", FActiveTabColor)
      .Color("--iw-on-fg", FActiveTabFont.GetColor())
      .Color("--iw-off-bg", FInactiveTabColor)
      .Color("--iw-off-fg", FInactiveTabFont.GetColor());
  if (const std::string font = FActiveTabFont.Shorthand(); !font.empty()) {
    style.Declare("--iw-on-font", font);
  }
  if (const std::string font = FInactiveTabFont.Shorthand(); !font.empty()) {
    style.Declare("--iw-off-font", font);
  }
  return style.Color("background-color", FInactiveTabColor);
}

void TIWTabControl::Render(TRenderContext& context) const {
  const std::vector<TIWTabPage*> pages = GetPages();
  const int shown = ShownPage(pages);
  const bool enabled = context.IsEnabled(*this);
  THtmlWriter& html = context.Html();
  context.OpenControl("div", *this, "iw-tabs", TabStripStyle());
  html.Open("div");
  html.Attribute("role", "tablist");
  html.Attribute("class", "iw-tablist");
  context.AccessibleName(*this);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i]->GetVisible()) {
      continue;
    }
    const bool selected = static_cast<int>(i) == shown;
    html.Open("button");
    html.Attribute("type", "button");
    html.Attribute("role", "tab");
    html.Attribute("id", TabId(*this, i));
    html.Attribute("aria-controls", pages[i]->GetName());
    html.Attribute("aria-selected", selected ? "true" : "false");
    html.Attribute("tabindex", selected ? 0 : -1);
    html.Flag("disabled", !enabled);
    html.Text(pages[i]->GetTitle());
    html.Close();
  }
  html.Close();
  context.RenderChildren(this);
  html.Open("input");
  html.Attribute("type", "hidden");
  html.Attribute("name", GetName());
  html.Attribute("value", shown);
  html.Close();
  html.Close();
  context.Record(*this, {.TakesValue = true, .Value = std::to_string(shown)});
}

bool TIWTabControl::AcceptsValue(std::string_view value) const {
  const std::vector<TIWTabPage*> pages = GetPages();
  int index = 0;
  return ParseIndex(value, static_cast<int>(pages.size()), index) &&
         pages[static_cast<size_t>(index)]->GetVisible();
}

void TIWTabControl::ApplyValue(const std::optional<std::string>& value) {
  int index = 0;
  if (value && ParseIndex(*value, static_cast<int>(GetPages().size()), index)) {
    FActivePage = index;
  }
}

// --- TIWTabPage ---------------------------------------------------------------------------------

const rtl::TClassInfo& TIWTabPage::StaticClassInfo() {
  static const rtl::TClassInfo info = rtl::TClassBuilder<TIWTabPage, TIWRegion>("TIWTabPage")
                                          .Property("Title", &TIWTabPage::FTitle);
  return info;
}

TIWTabPage::TIWTabPage(rtl::TComponent* AOwner) : TIWRegion(AOwner) {}

TIWTabControl* TIWTabPage::GetTabControl() const {
  return dynamic_cast<TIWTabControl*>(GetParent());
}

void TIWTabPage::CheckParent(const TIWContainer& container) const {
  if (dynamic_cast<const TIWTabControl*>(&container) == nullptr) {
    throw EWebError("Tab page " + GetName() + " must be placed on a tab control, not on " +
                    container.GetName());
  }
}

void TIWTabPage::Render(TRenderContext& context) const {
  const TIWTabControl* tabs = GetTabControl();
  if (tabs == nullptr) {
    return;  // a page taken off its tab control shows nowhere
  }
  const std::vector<TIWTabPage*> pages = tabs->GetPages();
  size_t index = 0;
  while (index < pages.size() && pages[index] != this) {
    ++index;
  }
  TStyle style = BoxStyle();
  context.AppendContainerStyle(style);
  THtmlWriter& html = context.Html();
  context.OpenControl("div", *this, "iw-tabpage", style, false);
  html.Attribute("role", "tabpanel");
  html.Attribute("aria-labelledby", TabId(*tabs, index));
  const bool shown = static_cast<int>(index) == tabs->ShownPage(pages);
  html.Flag("hidden", !shown);
  context.RenderChildren(this, shown);
  html.Close();
}

}  // namespace web
