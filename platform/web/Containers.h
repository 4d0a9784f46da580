// Containers: the region (a bordered, coloured box) and the tab control with its tab pages.
// Switching tab pages happens in the browser; the active page travels with every post-back, so
// the page comes back on the tab the user was on.
#pragma once
#pragma GCC visibility push(default)

#include <string>
#include <vector>

#include "platform/web/Control.h"

namespace web {

class TIWRegion : public TIWContainer {
  RTL_CLASS(TIWRegion)

 public:
  explicit TIWRegion(rtl::TComponent* AOwner);

  TColor GetColor() const { return FColor; }
  void SetColor(TColor value) { FColor = value; }
  // A solid border of this many pixels; 0 for none.
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int value) { FBorderWidth = value; }
  TColor GetBorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor value) { FBorderColor = value; }

  void Render(TRenderContext& context) const override;

 protected:
  // The region's colour and border.
  TStyle BoxStyle() const;

 private:
  TColor FColor = clNone;
  int FBorderWidth = 0;
  TColor FBorderColor = clBlack;
};

class TIWTabPage;

class TIWTabControl : public TIWContainer {
  RTL_CLASS(TIWTabControl)

 public:
  explicit TIWTabControl(rtl::TComponent* AOwner);

  // Index into GetPages(); a page that is not visible or an index outside the pages gives way
  // to the first visible page when rendered.
  int GetActivePage() const { return FActivePage; }
  void SetActivePage(int value) { FActivePage = value; }
  TColor GetActiveTabColor() const { return FActiveTabColor; }
  void SetActiveTabColor(TColor value) { FActiveTabColor = value; }
  TColor GetInactiveTabColor() const { return FInactiveTabColor; }
  void SetInactiveTabColor(TColor value) { FInactiveTabColor = value; }
  TIWFont& GetActiveTabFont() { return FActiveTabFont; }
  TIWFont& GetInactiveTabFont() { return FInactiveTabFont; }

  // The tab pages in creation order.
  std::vector<TIWTabPage*> GetPages() const;
  // The page shown when rendered: the active page if visible, else the first visible one; -1
  // when no page is visible.
  int ShownPage() const;
  // The same among `pages`, which GetPages gave: a render asks for the pages once.
  int ShownPage(const std::vector<TIWTabPage*>& pages) const;

  void CheckChild(const TIWControl& control) const override;
  void Render(TRenderContext& context) const override;
  bool AcceptsValue(std::string_view value) const override;
  void ApplyValue(const std::optional<std::string>& value) override;

 private:
  TStyle TabStripStyle() const;

  int FActivePage = 0;
  TColor FActiveTabColor = clNone;
  TColor FInactiveTabColor = clNone;
  TIWFont FActiveTabFont;
  TIWFont FInactiveTabFont;
};

// A page of a tab control; only a tab control holds it. The page fills the control below the
// tabs, so its own coordinates are not used.
class TIWTabPage : public TIWRegion {
  RTL_CLASS(TIWTabPage)

 public:
  explicit TIWTabPage(rtl::TComponent* AOwner);

  const std::string& GetTitle() const { return FTitle; }
  void SetTitle(std::string value) { FTitle = std::move(value); }

  // The tab control it stands on, or null.
  TIWTabControl* GetTabControl() const;

  void CheckParent(const TIWContainer& container) const override;
  void Render(TRenderContext& context) const override;

 private:
  std::string FTitle;
};

}  // namespace web

#pragma GCC visibility pop
