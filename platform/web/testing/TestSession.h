// The test harness of the web framework: a browser session against an in-process application.
// It keeps the session cookie, reads the rendered page and acts on it as a person would: clicking
// a button (answering its confirmation), clicking a tree item, typing into an edit (with its
// asynchronous key-up), choosing a radio item, checking a box, switching tabs. Every action
// checks that a person could do it on the page as rendered and raises THarnessError when not;
// Post sends anything, for tests of forged requests. The server-side state is at hand too.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Resources.h"
#include "platform/web/Application.h"
#include "platform/web/testing/PageModel.h"

namespace web::testing {

class THarnessError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes a gzip member holds, as a browser decompresses an answer; raises THarnessError for
// anything that is not one.
std::string Gunzip(std::string_view data);

// Registers a resource module (the test binary's form resources) for its lifetime.
class TScopedModule {
 public:
  TScopedModule(std::string name, std::vector<const rtl::TResourceTable*> tables);
  TScopedModule(const TScopedModule&) = delete;
  TScopedModule& operator=(const TScopedModule&) = delete;
  ~TScopedModule();

 private:
  rtl::TResourceModule FModule;
};

class TTestSession {
 public:
  explicit TTestSession(WebApplication& application);

  // Loads the page (GET /), starting the session on first use.
  const Response& Open();

  // --- What the browser shows.
  // The last answer as the browser reads it: its headers as sent, its body decompressed.
  const Response& LastResponse() const { return FResponse; }
  // Why the server refused the last post (None when it carried it out).
  Refusal LastRefusal() const { return FAnswer.Refused; }
  const std::string& Html() const { return FPage.Html(); }
  const TPageModel& Page() const { return FPage; }
  // The message the page shows at its top; empty when none.
  std::string ErrorMessage() const;
  // Whether the element is on the page, visible (no hidden placeholder) and enabled.
  bool IsShown(const std::string& id) const;
  bool IsEnabled(const std::string& id) const;
  // The value a submit would send for that field; empty when none would be sent.
  std::string FieldValue(const std::string& name) const;
  // The questions the page asked, oldest first.
  const std::vector<std::string>& Confirmations() const { return FConfirmations; }
  // The files events answered with, as the browser saved them (name, content), oldest first.
  const std::vector<std::pair<std::string, std::string>>& Downloads() const { return FDownloads; }

  // The page as a GET would render it now, without taking it as the browser's page (which is
  // then stale, as a second tab makes it): to compare the browser's page with a full render of
  // the same state.
  std::string RenderedAfresh();
  // A page's HTML without what differs from answer to answer (the masked token, the sequence),
  // without the message shown once and the focus a loaded page takes: what a page and a full
  // render of its state share.
  static std::string Comparable(std::string_view html);

  // What the application spent on this browser's requests and what it answered, counted from
  // the session's start: the server's own work, apart from the harness reading its answers.
  struct TServerWork {
    std::chrono::nanoseconds Time{};
    size_t Requests = 0;
    size_t BytesSent = 0;   // the bodies as they travelled, compressed where they were
    size_t BytesPlain = 0;  // the same bodies decompressed
  };
  const TServerWork& ServerWork() const { return FServerWork; }

  // --- What the server holds.
  Session& GetSession() const;
  TIWAppForm& ActiveForm() const;
  template <class T>
  T& ActiveFormAs() const {
    return Cast<T>(ActiveForm(), "the active form");
  }
  // The active form's control of that name and class; raises THarnessError otherwise.
  template <class T>
  T& Control(const std::string& name) const {
    rtl::TComponent* component = ActiveForm().FindComponent(name);
    if (component == nullptr) {
      throw THarnessError("The active form has no control " + name);
    }
    return Cast<T>(*component, name);
  }

  // --- What a person does.
  // How the next confirmations are answered (accepted unless told otherwise).
  void AnswerConfirmations(bool accept) { FAcceptConfirmations = accept; }
  void Click(const std::string& button);
  // Enter in a text box: the form's first submit button is pressed, as browsers do, unless it is
  // disabled.
  void PressEnter(const std::string& edit);
  // Clicks the item of that index, first opening its collapsed parents and scrolling it into
  // the rows the page holds, as a person would.
  void ClickTreeItem(const std::string& tree, int index);
  // Replaces the edit's text; sends its key-up when the edit has one.
  void Type(const std::string& edit, const std::string& text);
  void Choose(const std::string& radioGroup, int index);
  void SetChecked(const std::string& checkBox, bool checked);
  // In the browser only: the choice travels with the next post-back.
  void SelectTab(const std::string& tabControl, int page);
  // Expands or collapses an item with children that the page shows; the browser fetches the
  // rows that change, as the script does.
  void ToggleTreeItem(const std::string& tree, int index);
  // Scrolls the tree to `pixels` from its top and fetches the rows that come into view.
  void ScrollTree(const std::string& tree, int pixels);
  // Types `text` on the tree's item of index `from` (-1: before the first), as type-ahead does
  // when the item it looks for is not among the rows the page holds: the server finds it and
  // sends its rows. Returns the index of the item found, -1 for none.
  int TypeAheadInTree(const std::string& tree, int from, const std::string& text);
  // Whether the page holds the tree item of that index among its rows.
  bool HoldsTreeItem(const std::string& tree, int index) const;

  // The address the browser's requests come from (none at first); a request given to Send with an
  // address of its own keeps that one.
  void SetClientAddress(std::string address) { FClientAddress = std::move(address); }

  // --- Raw requests.
  // The fields a submit of the page sends now, without an event.
  TFormFields PageFields() const { return FPage.Fields(); }
  // Sends an event as the page's script does, or an asynchronous event, with exactly these
  // fields, and applies the answer to the page as the script does: a whole page takes the
  // page's place; what changed is put in place; a refusal of an asynchronous event loads the
  // page. Returns the answer to the post.
  const Response& Post(const TFormFields& fields, bool async = false);
  // Posts the page's form as a browser without the script does, and follows the redirect the
  // answer must be (to a GET of the page). Returns the answer to the post.
  const Response& PostWithoutScript(const TFormFields& fields);
  // Sends a request as the browser would (with its cookie, and taking gzip unless the request
  // says what it takes).
  const Response& Send(Request request);
  // Forging fields for Post: gives the first field of that name the value (adding the field when
  // there is none), removes every field of that name, reads the first one's value (empty when
  // there is none).
  static void SetField(TFormFields& fields, const std::string& name, const std::string& value);
  static void RemoveField(TFormFields& fields, const std::string& name);
  static std::string FieldOf(const TFormFields& fields, const std::string& name);

 private:
  template <class T, class O>
  static T& Cast(O& object, const std::string& what) {
    auto* typed = dynamic_cast<T*>(&object);
    if (typed == nullptr) {
      throw THarnessError(what + " is a " + object.ClassName() + ", not the class asked for");
    }
    return *typed;
  }

  const THtmlTag& RequireTag(const std::string& id, const char* what) const;
  void RequireUsable(const THtmlTag& tag, const std::string& id) const;
  int TreeItemId(const std::string& tree, int index) const;
  // Asks for the tree's rows under the page's state of it, with `extra` fields, and puts the
  // answer on the page; the item the answer focuses, 0 for none.
  int FetchRows(const std::string& tree, const TFormFields& extra);
  // Opens the collapsed parents of the item and scrolls it into the rows the page holds.
  void RevealTreeItem(const std::string& tree, int index);
  void PostEvent(const std::string& control, const std::string& item);
  // Submits the page through `button`: its confirmation, then its own name and value.
  void PressSubmit(const THtmlTag& button);
  void ApplyAnswer(const Response& response);
  // Saves the answer's file, as the browser does with an attachment, leaving the page as it is;
  // false when the answer is no attachment.
  bool TakeDownload(const Response& response);
  // Shows `message` in the page's error box, or hides the box for an empty one.
  void ShowError(const std::string& message);

  WebApplication& FApplication;
  std::string FCookie;
  std::string FClientAddress;
  Response FResponse;
  Response FAnswer;  // to the last post
  TServerWork FServerWork;
  TPageModel FPage;
  bool FAcceptConfirmations = true;
  std::vector<std::string> FConfirmations;
  std::vector<std::pair<std::string, std::string>> FDownloads;
};

}  // namespace web::testing
