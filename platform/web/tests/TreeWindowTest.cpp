// Trees render what is seen: a window of rows around the scroll position with the full height
// kept, children only of expanded items, more rows fetched read-only as the browser scrolls,
// expands or searches; an item the page was never sent cannot be clicked; pictures are classes
// of the page's one style sheet. And the compact items keep what they are given.
#include "platform/web/tests/Fixture.h"

namespace web::tests {
namespace {

constexpr auto SetField = &web::testing::TTestSession::SetField;

// The sample page with a long list in its tree: 1,000 users, every tenth with two grants.
class TreeWindow : public WebTest {
 protected:
  void SetUp() override {
    Browser.Open();
    TIWTreeView& tree = *Sample().tvItems;
    tree.ClearItems();
    for (int i = 0; i < kUsers; ++i) {
      TIWTreeViewItem* user = tree.AddItem(nullptr, "user" + std::to_string(1000 + i));
      user->SetImageURL(TIWTreeImageState::Childless, "/files/user.gif");
      if (i % 10 == 0) {
        user->SetImageURL(TIWTreeImageState::Collapsed, "/files/user.gif");
        tree.AddItem(user, "grant a");
        tree.AddItem(user, "grant b");
      }
    }
    Browser.Open();
  }

  TIWTreeView& Tree() const { return *Sample().tvItems; }
  // The index of user `n` (0-based).
  int User(int n) const { return n + 2 * ((n + 9) / 10); }
  int RowsOnPage() const {
    const std::string tree = Browser.Page().ElementHtml("tvItems");
    int rows = 0;
    for (size_t at = tree.find("role=\"treeitem\""); at != std::string::npos;
         at = tree.find("role=\"treeitem\"", at + 1)) {
      ++rows;
    }
    return rows;
  }
  std::string ListAttribute(const char* name) const {
    return Browser.Page().FindById("tvItems-rows")->Get(name);
  }
  // A fetch of rows as the script sends it, with `extra` fields (forged when a test says so),
  // answered by the application itself.
  Response FetchRows(const std::function<void(TFormFields&)>& forge) {
    TFormFields fields;
    for (const char* name : {"IW_FormId", "IW_Seq", "IW_Token", "tvItems"}) {
      fields.emplace_back(name, Browser.FieldValue(name));
    }
    fields.emplace_back("IW_Tree", "tvItems");
    forge(fields);
    Request request = MakeRequest("POST", "/rows", EncodeFormUrlEncoded(fields));
    request.Cookies["IWSESSION"] = Browser.GetSession().GetId();
    return App.Handle(request);
  }

  static constexpr int kUsers = 1000;
};

TEST_F(TreeWindow, ThePageHoldsAWindowOfTopLevelRowsAndKeepsTheFullHeight) {
  ASSERT_EQ(Tree().RowHeight(), 18);
  EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", User(0)));
  EXPECT_FALSE(Browser.HoldsTreeItem("tvItems", 1));  // a grant of a collapsed user
  EXPECT_FALSE(Browser.HoldsTreeItem("tvItems", User(kUsers - 1)));
  const int rows = RowsOnPage();
  EXPECT_GT(rows, 200 / 18);  // at least the rows in view
  EXPECT_LT(rows, 100);
  EXPECT_EQ(ListAttribute("data-total"), std::to_string(kUsers));
  EXPECT_EQ(ListAttribute("style"),
            "padding-top:0px;padding-bottom:" + std::to_string((kUsers - rows) * 18) + "px;");
  EXPECT_LT(Browser.Html().size(), 40'000u);
}

TEST_F(TreeWindow, ScrollingFetchesTheRowsInViewWithoutAnEvent) {
  const std::string seq = Browser.FieldValue("IW_Seq");
  const int renders = Sample().Renders;
  Browser.ScrollTree("tvItems", 600 * 18);
  EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", User(600)));
  EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", User(590)));  // the margin above the view
  EXPECT_FALSE(Browser.HoldsTreeItem("tvItems", User(0)));
  const int first = std::stoi(ListAttribute("data-first"));
  EXPECT_EQ(ListAttribute("style"),
            "padding-top:" + std::to_string(first * 18) + "px;padding-bottom:" +
                std::to_string((kUsers - first - RowsOnPage()) * 18) + "px;");
  // Read-only: no render pass, the page's sequence stands.
  EXPECT_EQ(Browser.FieldValue("IW_Seq"), seq);
  EXPECT_EQ(Sample().Renders, renders);
  // A click re-renders the tree with the window the browser holds.
  Browser.ClickTreeItem("tvItems", User(605));
  EXPECT_EQ(Sample().LastItemIndex, User(605));
  EXPECT_EQ(ListAttribute("data-first"), std::to_string(first));
}

TEST_F(TreeWindow, AnExpandedItemsChildrenComeWithTheFetchAndGoWithTheCollapse) {
  // The rows a fetch sends as markup; the others it names by item, as the page holds them.
  const auto rowsSent = [this] {
    const std::string& answer = Browser.LastResponse().Body;
    int rows = 0;
    const std::string row = "\"\\u003cli";  // a JSON string of markup starting with <li
    for (size_t at = answer.find(row); at != std::string::npos; at = answer.find(row, at + 1)) {
      ++rows;
    }
    return rows;
  };
  Browser.ScrollTree("tvItems", 500 * 18);
  Browser.ToggleTreeItem("tvItems", User(500));
  EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", User(500) + 1));
  EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", User(500) + 2));
  EXPECT_EQ(ListAttribute("data-total"), std::to_string(kUsers + 2));
  EXPECT_EQ(rowsSent(), 3);  // the expanded item's own row and its two children
  Browser.ToggleTreeItem("tvItems", User(500));
  EXPECT_FALSE(Browser.HoldsTreeItem("tvItems", User(500) + 1));
  EXPECT_EQ(ListAttribute("data-total"), std::to_string(kUsers));
  // The collapsed item's row, and the two rows that take the children's place in the window.
  EXPECT_EQ(rowsSent(), 3);
  EXPECT_LT(Browser.LastResponse().Body.size(), 2'000u);
}

TEST_F(TreeWindow, AnItemThePageWasNeverSentIsRefusedLikeAnUnknownOne) {
  const std::string far = std::to_string(Tree().GetItem(User(800))->GetId());
  auto clickFar = [&] {
    TFormFields fields = Browser.PageFields();
    SetField(fields, "IW_Event", "tvItems");
    SetField(fields, "IW_Item", far);
    return Browser.Post(fields).Refused;
  };
  EXPECT_EQ(clickFar(), Refusal::UnknownItem);
  EXPECT_EQ(Sample().Clicks, 0);
  Browser.ScrollTree("tvItems", 800 * 18);  // now it was sent
  EXPECT_EQ(clickFar(), Refusal::None);
  EXPECT_EQ(Sample().LastItemIndex, User(800));
}

struct FetchRow {
  const char* Name;
  std::function<void(TFormFields&)> Forge;
  int Status;
};

class RefusedFetches : public TreeWindow, public ::testing::WithParamInterface<FetchRow> {};

TEST_P(RefusedFetches, AnswerConflictAndSendNoRows) {
  const Response answer = FetchRows([](TFormFields& fields) {
    fields.emplace_back("IW_Row", "999");
    GetParam().Forge(fields);
  });
  EXPECT_EQ(answer.Status, GetParam().Status) << answer.Body;
  EXPECT_EQ(answer.Body.find("treeitem") != std::string::npos, GetParam().Status == 200);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFetches,
    ::testing::Values(
        FetchRow{"Accepted", [](TFormFields&) {}, 200},
        FetchRow{"WrongToken",
                 [](TFormFields& f) { SetField(f, "IW_Token", std::string(128, '0')); }, 409},
        FetchRow{"StalePage", [](TFormFields& f) { SetField(f, "IW_Seq", "1"); }, 409},
        FetchRow{"NotATree", [](TFormFields& f) { SetField(f, "IW_Tree", "btRemove"); }, 409},
        FetchRow{"BadState", [](TFormFields& f) { SetField(f, "tvItems", "open"); }, 409},
        FetchRow{"RowPastTheEnd", [](TFormFields& f) { SetField(f, "IW_Row", "1000"); }, 409},
        FetchRow{"SearchFromAnItemNeverSent",
                 [](TFormFields& f) {
                   SetField(f, "IW_Find", "user");
                   SetField(f, "IW_Item", "900");
                 },
                 409}),
    RowName());

struct TypeAheadRow {
  const char* Name;
  int From;  // user number, -1 before the first
  const char* Text;
  int Found;  // user number, -1 for none
};

class TypeAhead : public TreeWindow, public ::testing::WithParamInterface<TypeAheadRow> {};

TEST_P(TypeAhead, FindsTheNextItemThatStartsWithTheTextAndSendsItsRows) {
  // Typed on a row the page shows (every user is one row while all are collapsed).
  Browser.ScrollTree("tvItems", std::max(0, GetParam().From) * 18);
  const int from = GetParam().From < 0 ? -1 : User(GetParam().From);
  const int found = Browser.TypeAheadInTree("tvItems", from, GetParam().Text);
  EXPECT_EQ(found, GetParam().Found < 0 ? -1 : User(GetParam().Found));
  if (found >= 0) {
    EXPECT_TRUE(Browser.HoldsTreeItem("tvItems", found));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TypeAhead,
                         ::testing::Values(TypeAheadRow{"FarDown", -1, "user1900", 900},
                                           TypeAheadRow{"NextAfterTheFocusedOne", 3, "user1", 4},
                                           TypeAheadRow{"InAnyCase", -1, "USER1500", 500},
                                           TypeAheadRow{"WrapsAround", 999, "user1000", 0},
                                           TypeAheadRow{"None", -1, "nobody", -1}),
                         RowName());

TEST_F(TreeWindow, TheLastRowAndAParentFarAboveComeAsTheKeyboardAsksForThem) {
  Browser.ToggleTreeItem("tvItems", User(0));  // user0 shows its two grants
  const auto fetch = [&](const TFormFields& extra) {
    return FetchRows([&](TFormFields& fields) {
             fields.insert(fields.end(), extra.begin(), extra.end());
           })
        .Body;
  };
  const auto id = [&](int index) { return std::to_string(Tree().GetItem(index)->GetId()); };
  // End: the last row, user999.
  const std::string last = fetch({{"IW_Row", std::to_string(kUsers + 1)}});
  EXPECT_NE(last.find("data-i=\\\"" + id(User(999)) + "\\\""), std::string::npos) << last;
  EXPECT_EQ(last.find("data-i=\\\"" + id(User(0)) + "\\\""), std::string::npos);
  // Left on a grant: its user, to focus.
  const std::string parent = fetch({{"IW_Parent", ""}, {"IW_Item", id(User(0) + 2)}});
  EXPECT_NE(parent.find("\"focus\":" + id(User(0)) + "}"), std::string::npos) << parent;
}

TEST_F(TreeWindow, PicturesAreClassesOfThePagesStyleSheet) {
  const std::string page = Browser.Html();
  EXPECT_EQ(Browser.Page().ElementHtml("tvItems").find("<img"), std::string::npos);
  const std::string rule = "::before{background-image:url(\"/files/user.gif\")}";
  EXPECT_NE(page.find(rule), std::string::npos);
  EXPECT_EQ(page.find(rule), page.rfind(rule));  // one rule for every item with the picture
}

// --- Rows written again as they were while nothing they show changed

struct RowChange {
  const char* Name;
  // Changes the tree, whose page shows users 1000 on, user1000 with two grants.
  std::function<void(TIWTreeView&)> Change;
  std::string Markup;  // what the rows show after the change and did not before, or the reverse
  bool Shown;
  std::function<void(TIWTreeView&)> Before = [](TIWTreeView&) {};  // done before the first render
};

class RowsAfterAChange : public TreeWindow, public ::testing::WithParamInterface<RowChange> {};

TEST_P(RowsAfterAChange, ShowTheChangeAtTheNextRender) {
  const RowChange& change = GetParam();
  const auto rows = [](const std::string& page) {
    const size_t begin = page.find("id=\"tvItems-rows\"");
    return page.substr(begin, page.find("</ul>", begin) - begin);
  };
  change.Before(Tree());
  const std::string before = rows(Browser.RenderedAfresh());  // the rows the tree keeps
  EXPECT_EQ(rows(Browser.RenderedAfresh()), before);
  change.Change(Tree());
  const std::string after = rows(Browser.RenderedAfresh());
  EXPECT_EQ(before.find(change.Markup) == std::string::npos, change.Shown) << before;
  EXPECT_EQ(after.find(change.Markup) != std::string::npos, change.Shown) << after;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RowsAfterAChange,
    ::testing::Values(
        RowChange{"Caption", [](TIWTreeView& tree) { tree.GetItem(0)->SetCaption("Renamed"); },
                  ">Renamed<", true},
        RowChange{"FontColour", [](TIWTreeView& tree) { tree.GetItem(0)->SetFontColor(clRed); },
                  "color:", true},
        RowChange{"Picture",
                  [](TIWTreeView& tree) {
                    tree.GetItem(3)->SetImageURL(TIWTreeImageState::Childless, "");
                  },
                  "class=\"iw-c\">user1001<", true},
        RowChange{"Selection", [](TIWTreeView& tree) { tree.SetSelectedItem(tree.GetItem(3)); },
                  "aria-selected=\"true\"", true},
        RowChange{"SelectionLeft", [](TIWTreeView& tree) { tree.SetSelectedItem(tree.GetItem(3)); },
                  "aria-expanded=\"false\" aria-selected", false,
                  [](TIWTreeView& tree) { tree.SetSelectedItem(tree.GetItem(0)); }},
        RowChange{"EveryCaption",
                  [](TIWTreeView& tree) {
                    for (int i = 0; i < tree.GetItemCount(); ++i) {
                      tree.GetItem(i)->SetCaption("row" + std::to_string(i));
                    }
                  },
                  ">row3<", true},
        RowChange{"Expansion", [](TIWTreeView& tree) { tree.GetItem(0)->SetExpanded(true); },
                  ">grant a<", true},
        RowChange{"ChildAdded", [](TIWTreeView& tree) { tree.AddItem(tree.GetItem(3), "grant c"); },
                  "aria-posinset=\"2\" aria-expanded", true},
        RowChange{"ItemDeleted", [](TIWTreeView& tree) { tree.DeleteItem(3); }, ">user1001<",
                  false},
        RowChange{"Cleared",
                  [](TIWTreeView& tree) {
                    tree.ClearItems();
                    tree.AddItem(nullptr, "alone");
                  },
                  ">user1000<", false},
        RowChange{"NoClientExpand", [](TIWTreeView& tree) { tree.SetClientExpand(false); },
                  "class=\"iw-tg\"", false},
        RowChange{"NoIndent", [](TIWTreeView& tree) { tree.SetAutoIndent(false); }, "--iw-l", false,
                  [](TIWTreeView& tree) { tree.GetItem(0)->SetExpanded(true); }}),
    RowName());

// --- The compact items

struct TextRow {
  const char* Name;
  std::function<void(TIWTreeViewItem&)> Change;
  std::string Caption;
  std::string Key;
};

class ItemTexts : public WebTest, public ::testing::WithParamInterface<TextRow> {};

TEST_P(ItemTexts, KeepTheirCaptionAndKeyWhateverTheOrderTheyAreSet) {
  Browser.Open();
  TIWTreeView& tree = *Sample().tvItems;
  TIWTreeViewItem* item = tree.AddItem(nullptr, "first");
  tree.AddItem(item, "child");  // texts of other items stay as they are
  GetParam().Change(*item);
  EXPECT_EQ(item->GetCaption(), GetParam().Caption);
  EXPECT_EQ(item->GetKey(), GetParam().Key);
  EXPECT_EQ(tree.GetItem(tree.GetItemCount() - 1)->GetCaption(), "child");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ItemTexts,
    ::testing::Values(TextRow{"CaptionOnly", [](TIWTreeViewItem&) {}, "first", ""},
                      TextRow{"KeyEqualToCaption", [](TIWTreeViewItem& i) { i.SetKey("first"); },
                              "first", "first"},
                      TextRow{"KeyUnlikeCaption", [](TIWTreeViewItem& i) { i.SetKey("a&b"); },
                              "first", "a&b"},
                      TextRow{"MarkedAndUnmarked",
                              [](TIWTreeViewItem& i) {
                                i.SetKey("first");
                                i.SetCaption("<b>first</b>");
                                i.SetCaption("first");
                              },
                              "first", "first"},
                      TextRow{"Marked",
                              [](TIWTreeViewItem& i) {
                                i.SetKey("first");
                                i.SetCaption("<b>first</b>");
                              },
                              "<b>first</b>", "first"},
                      TextRow{"KeyChangedKeepsTheCaption",
                              [](TIWTreeViewItem& i) {
                                i.SetKey("first");
                                i.SetKey("other");
                              },
                              "first", "other"},
                      TextRow{"KeyRemoved",
                              [](TIWTreeViewItem& i) {
                                i.SetKey("first");
                                i.SetCaption("shown");
                                i.SetKey("");
                              },
                              "shown", ""},
                      TextRow{"CaptionOfAnItemWithoutKey",
                              [](TIWTreeViewItem& i) { i.SetCaption("second"); }, "second", ""}),
    RowName());

TEST_F(WebTest, ItemNamesOfTheTreesNameAndANumberFollowTheTreeOthersStayAsGiven) {
  Browser.Open();
  TIWTreeView& tree = *Sample().tvItems;
  TIWTreeViewItem* item = tree.GetItem(0);
  for (const char* name : {"tvItems0", "tvItems12", "tvItems012", "tvItems-1", "tvItems-0",
                           "tvItems+1", "tvItems1x", "tvItemsX", "other", ""}) {
    item->SetName(name);
    EXPECT_EQ(item->GetName(), name);
  }
  item->SetNameNumber(-3);
  EXPECT_EQ(item->GetName(), "tvItems-3");
  item->SetName("own");
  item->SetNameNumber(7);
  EXPECT_EQ(item->GetName(), "tvItems7");
  TIWTreeViewItem* named = tree.GetItem(1);
  named->SetName("tvItems5");
  tree.SetName("tvOther");
  EXPECT_EQ(item->GetName(), "tvOther7");
  EXPECT_EQ(named->GetName(), "tvOther5");
}

TEST_F(WebTest, TagsUserDataAndExpansionGoWithTheirItem) {
  Browser.Open();
  TIWTreeView& tree = *Sample().tvItems;
  TIWTreeViewItem* alpha = tree.GetItem(0);
  alpha->SetTag(7);
  alpha->SetExpanded(true);
  tree.GetItem(3)->SetTag(9);
  tree.DeleteItem(0);  // Alpha with its two children
  TIWTreeViewItem* beta = tree.GetItem(0);
  EXPECT_EQ(beta->GetCaption(), "Beta");
  EXPECT_EQ(beta->GetTag(), 9);
  EXPECT_FALSE(beta->GetExpanded());
  TIWTreeViewItem* added = tree.AddItem(nullptr, "Gamma");
  EXPECT_EQ(added->GetTag(), 0);
  EXPECT_EQ(added->GetUserData(), nullptr);
  EXPECT_TRUE(beta->HasChildren());
  tree.DeleteItem(1);  // Beta 1
  EXPECT_FALSE(tree.GetItem(0)->HasChildren());
}

}  // namespace
}  // namespace web::tests
