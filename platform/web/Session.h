// One browser session: its data, its stack of shown forms and the record of the page it was last
// sent. Requests of a session are handled one at a time (the application holds the session's
// lock around each); a session's forms and data are used only from within those requests.
#pragma once
#pragma GCC visibility push(default)

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/web/Form.h"
#include "platform/web/Render.h"
#include "platform/web/Request.h"

namespace web {

class WebApplication;
class TIWTreeView;
struct TTreeState;

class Session {
 public:
  Session(WebApplication& application, std::string id);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Destroys the shown forms, the most recent first, then the session data.
  ~Session();

  WebApplication& GetApplication() const { return FApplication; }
  // The id the session cookie carries; changes with RenewId.
  const std::string& GetId() const { return FId; }
  // The anti-forgery token every post-back of this session must carry, masked afresh in every
  // answer (MaskSecret); never sent as it stands.
  const std::string& GetToken() const { return FToken; }

  // The network address of the client whose request the session is handling (as the server got
  // it from the connection); empty when the transport gives none. Forms read it in their handlers,
  // e.g. to count failed sign-ins per client.
  const std::string& GetClientAddress() const { return FClientAddress; }

  // The host's data of this session (created by the application's session data factory); null
  // when the host keeps none. Owned by the session.
  rtl::TComponent* GetData() const { return FData.get(); }
  void SetData(std::unique_ptr<rtl::TComponent> data) { FData = std::move(data); }

  // Creates a form of class T without owner: reads its resource and runs its create event. The
  // caller owns the form until it hands it to Show.
  template <class T>
  std::unique_ptr<T> CreateForm() {
    static_assert(std::is_base_of_v<TIWAppForm, T>, "forms derive from TIWAppForm");
    auto form = std::make_unique<T>(TIWFormCreation(*this, ++FLastInstance));
    form->Initialize();
    return form;
  }

  // Makes `form`, created by this session, the active form; the session owns it from now on.
  // Raises EWebError for a form of another session.
  TIWAppForm* Show(std::unique_ptr<TIWAppForm> form);
  template <class T>
  T* Show(std::unique_ptr<T> form) {
    return static_cast<T*>(Show(std::unique_ptr<TIWAppForm>(std::move(form))));
  }
  // The form on top of the stack; null before the first page or after the last form ended.
  TIWAppForm* GetActiveForm() const;
  // The shown forms, the first shown at index 0.
  int GetFormCount() const { return static_cast<int>(FForms.size()); }
  TIWAppForm* GetForm(int index) const;
  // Ends `form` once the current request is done. Raises EWebError when it is not shown.
  void Release(TIWAppForm& form);

  // Sign-in: the session gets a new anti-forgery token at once (the answer to this request
  // carries it) and a new id once the current request is done, and the old ones stop working.
  // Sign-out: the session ends once the current request is done.
  void RenewId();
  void Terminate() { FTerminated = true; }
  // Sign-out that answers with a page: once the current request's event is done, the session is
  // begun afresh as Restart does, and the answer is its main form showing `notice` at its top.
  void RestartWhenDone(std::string notice) { FRestartNotice = std::move(notice); }
  bool IsTerminated() const { return FTerminated; }
  // Whether a user has signed in to the session; the host says so at sign-in. Until then the
  // session is a guest: bounded per client address, ended after a short idle time, and the first
  // to give its place to a newcomer when the server is full (SessionSettings). Restart makes the
  // session a guest again.
  bool IsSignedIn() const { return FSignedIn; }
  void SetSignedIn(bool value) { FSignedIn = value; }
  // Ends what the session was and begins it afresh in its place (the application's session check
  // does this): its forms and data are freed, it gets new data and a new token, and a new id
  // once the current request is done, so nothing of the old session is reachable. Its next page
  // is the main form, showing `notice` at its top.
  void Restart(std::string notice);

  // Answers the event being handled with a file to download instead of the page's changes (the
  // page stays as it was); an error raised by the handler wins, and the file is not sent.
  // `fileName` is what the browser offers to save it as: letters, digits, '.', '-' and '_'
  // only, or EWebError is raised.
  void AnswerWithAttachment(std::string fileName, std::string contentType, std::string body);
  // The same, for a file too big to hold whole: `producer` writes it as it is sent, after the
  // handler has returned, with the session's lock held again, so nothing else of the session
  // runs meanwhile. An error it raises cuts the download off.
  void AnswerWithAttachment(std::string fileName, std::string contentType, TBodyProducer producer);

  // Framework (WebApplication), with the session's lock held.
  std::mutex& Lock() { return FLock; }
  // What a request of the session asks for.
  enum class TRoute {
    // GET of the page: the active form rendered whole (the main form when none is shown).
    Page,
    // A post of the page's form without the script: the event is carried out and answered with
    // a redirect to a GET of the page (303), which shows a handler's error, so that Back and
    // Reload never post it again.
    PlainPost,
    // An event sent by the page's script: answered with what changed (JSON: "seq", "token",
    // "parts", "rows", "error"; see Patch.h), or with the whole page (HTML) when the event is
    // refused or the active form changes.
    Event,
    // An asynchronous event (a key-up): the handler runs without a render pass and the
    // sequence stays; answered with what changed, or {"reload":true} when the active form
    // changes. A refusal is 409 with {"refused": reason}.
    Async,
    // A fetch of a tree's rows by the page's script (as the user scrolls, expands or collapses
    // an item, or moves with the keyboard past the rows it has): no handler runs and the
    // sequence stays; the tree keeps the expanded items and scroll offset the fetch says.
    // Fields: the page's IW_FormId, IW_Seq and IW_Token, IW_Tree and the tree's state field;
    // then IW_Row=N to bring row N into the window, or IW_Find=TEXT for the first row after
    // IW_Item's (wrapping around) that starts with TEXT, or IW_Parent with IW_Item for that
    // item's parent. Answers JSON {"id": the list's id, "html": the list, "focus": the item
    // found}; a refusal is 409 as for asynchronous events.
    Rows,
  };
  Response Handle(TRoute route, std::string_view body);
  // The answer to a request that came while the session was being begun afresh: the new page,
  // a redirect to it, or for the script's fetches, an answer that makes it load the page.
  Response AnswerAfterRestart(TRoute route);
  // Whether RenewId was called since the last call; clears the request.
  bool TakeRenewRequest();
  void SetId(std::string id) { FId = std::move(id); }
  // Set from each request before the session handles it.
  void SetClientAddress(std::string address) { FClientAddress = std::move(address); }

 private:
  struct PostBack;
  using TFieldMap = std::unordered_map<std::string_view, std::string_view>;

  void FreeFormsAndData();
  TIWAppForm& EnsureActiveForm();
  void ProcessReleases();
  Response RenderPage(std::string message);
  // The answer of `route`, before a restart the request's event asked for.
  Response HandleRoute(TRoute route, std::string_view body);
  Response HandlePost(std::string_view body, TRoute route);
  Response HandleRows(std::string_view body);
  // The message a page shows: the notice waiting for it, then `message`.
  std::string WithNotice(std::string message);
  // The record of the page the browser holds of `form`; null when it holds another form's.
  const TRenderRecord* HeldRecord(const TIWAppForm& form) const;
  // Whether the framework's fields name this session, its active form and its latest render.
  Refusal CheckPage(const TIWAppForm& form, const TFieldMap& framework) const;
  Refusal Check(TIWAppForm& form, const TFormFields& fields, bool async, PostBack& post) const;
  // The row a fetch of rows asks for (-1: around the scroll position), and the item it finds;
  // nullopt for a request the page could not have made.
  static std::optional<int> RowsAnchor(const TIWTreeView& tree, const TTreeState& state,
                                       const TFieldMap& values, const TRenderedControl& rendered,
                                       std::optional<int>& focus);
  Refusal CheckEvent(PostBack& post, bool async) const;
  void ApplyValues(TIWAppForm& form, const TFormFields& fields);
  static void FireEvent(const PostBack& post, const TFormFields& fields);
  Response Refuse(Refusal refusal, TRoute route);
  // Carries out a checked event of the script and answers with what it changed.
  Response EventAnswer(TIWAppForm& form, const TFormFields& fields, const PostBack& post,
                       TRoute route);
  static Response ReloadAnswer();
  static Response SeeThePage();
  // The attachment an event's handler gave, when it gave one and raised nothing; it is taken
  // either way.
  std::optional<Response> TakeAttachment(const std::string& message);
  // An answer that offers a file of that name to save; raises EWebError for a name that is not
  // plain.
  static Response AttachmentAnswer(const std::string& fileName, std::string contentType);

  WebApplication& FApplication;
  std::string FId;
  std::string FToken;
  std::string FClientAddress;
  std::mutex FLock;
  std::unique_ptr<rtl::TComponent> FData;
  std::vector<std::unique_ptr<TIWAppForm>> FForms;  // the stack; back() is active
  std::vector<TIWAppForm*> FReleased;
  int FLastInstance = 0;
  uint64_t FSequence = 0;
  TRenderRecord FRecord;
  std::string FNotice;                    // shown on the next page rendered
  std::unique_ptr<Response> FAttachment;  // the answer of the event being handled
  bool FRenewRequested = false;
  bool FTerminated = false;
  bool FSignedIn = false;
  std::optional<std::string> FRestartNotice;  // RestartWhenDone's, until the request is done
};

}  // namespace web

#pragma GCC visibility pop
