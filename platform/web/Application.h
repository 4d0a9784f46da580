// The web application: the host's main form class and session data, the table of live sessions
// and the request-to-response core. Handle is a pure function of the request as far as the
// transport is concerned: an HTTP server, or a test, hands it a Request and sends the Response.
// It may be called from many threads; requests of one session are handled one at a time.
//
// Routes: "/" (GET renders the session's active form, POST is a post-back of the form without
// the script, answered with a redirect to the page), "/event" (POST, an event sent by the page's
// script, answered with what changed), "/async" (POST, an asynchronous event), "/rows" (POST, a
// read-only fetch of a tree's rows; see Session::TRoute), the framework's script
// and style sheet, "/files/..." from the registry of internal files (with an ETag, answered 304
// when the browser's copy is current) and "/favicon.ico", the host's icon. The answers of sessions
// and the framework's files travel gzip-compressed to clients that take it.
//
// Sessions end when their host calls Terminate (sign-out), when they go unused for the idle
// timeout, or when they reach their lifetime; ending a session frees its forms and data. Sessions
// nobody has signed in to (guests, Session::IsSignedIn) cost a flood nothing to open, so they
// end sooner, each client address keeps only its newest ones, and a newcomer takes the place of
// the oldest guest when the table is full: only when signed-in sessions fill it is a new session
// refused (503, with Retry-After).
#pragma once
#pragma GCC visibility push(default)

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/web/GuestSessions.h"
#include "platform/web/Request.h"
#include "platform/web/Session.h"

namespace web {

// How sessions live.
struct SessionSettings {
  // A session unused for this long ends.
  std::chrono::seconds IdleTimeout{20 * 60};
  // A session ends this long after it began, however busy it is.
  std::chrono::seconds Lifetime{8 * 60 * 60};
  // A guest (a session nobody has signed in to) unused for this long ends.
  std::chrono::seconds GuestIdleTimeout{5 * 60};
  // Guests started from one client address, at most: a new one beyond them ends the oldest of
  // that address (one handling a request is passed over).
  size_t GuestsPerClient = 64;
  // Live sessions, at most. A new one beyond them ends the oldest guest; when every place is
  // signed in (or busy), it is refused.
  size_t MaxSessions = 10'000;
  // Browsers reach the application over TLS (a proxy in front ends it): the session cookie is
  // Secure, and its name carries the __Host- prefix, which browsers accept only from a secure
  // origin, for the path "/" and without a domain.
  bool BehindTls = false;
};

class WebApplication {
 public:
  using TFormFactory = std::function<std::unique_ptr<TIWAppForm>(Session&)>;
  using TDataFactory = std::function<std::unique_ptr<rtl::TComponent>(Session&)>;
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  using TSessionCheck = std::function<std::string(Session&)>;

  WebApplication();
  WebApplication(const WebApplication&) = delete;
  WebApplication& operator=(const WebApplication&) = delete;
  ~WebApplication();

  // The form every session starts with, and starts again with when all its forms have ended.
  void SetMainForm(TFormFactory factory) { FMainForm = std::move(factory); }
  template <class T>
  void SetMainFormClass() {
    SetMainForm([](Session& session) { return session.CreateForm<T>(); });
  }
  // Creates the host's data of each new session (optional).
  void SetSessionData(TDataFactory factory) { FSessionData = std::move(factory); }
  // Asked at the start of every request of a session, in the session's turn and before the
  // request reaches its forms (optional): the reason the session must end, or an empty text when
  // it goes on. The host checks there that the signed-in user may still be, and brings the
  // session's data up to date. A session given a reason is restarted (Session::Restart): the
  // request is not applied, and the browser gets the main form with the reason at its top (an
  // asynchronous event is told to load the page). A check that raises applies nothing either:
  // the request is answered with the error (500) and the session stays as it was.
  void SetSessionCheck(TSessionCheck check) { FSessionCheck = std::move(check); }
  // The name of the session cookie as sent: behind TLS, with the __Host- prefix.
  std::string GetCookieName() const;
  void SetCookieName(std::string value) { FCookieName = std::move(value); }
  // Set before the application serves requests.
  const SessionSettings& GetSessionSettings() const { return FSettings; }
  void SetSessionSettings(SessionSettings value) { FSettings = value; }
  // The pages' icon: a URL among the internal files that each page's head names and that
  // /favicon.ico answers with; empty (the default) for none, and /favicon.ico is not found. Set
  // before the application serves requests.
  const std::string& GetIconURL() const { return FIconURL; }
  void SetIconURL(std::string value) { FIconURL = std::move(value); }
  // The clock that idle timeout and lifetime are measured with (tests set their own); set before
  // the application serves requests.
  void SetClock(TClock clock) { FClock = std::move(clock); }

  // The core: turns one request into its response. Thread-safe.
  Response Handle(const Request& request);
  // Whether Handle answers `request` within a session (the page, a post-back, an asynchronous
  // event), running the session's handlers; everything else is answered from tables at once.
  static bool IsSessionRequest(const Request& request);
  // The session id the request's cookie names; empty without one.
  std::string_view RequestedSessionId(const Request& request) const;
  // The answer for a server to give a request of a session that already has as many requests
  // waiting as the server lets one session have: 503, with the reason.
  static Response SessionBusyResponse();

  size_t GetSessionCount() const;
  // The live session of that id, or null.
  std::shared_ptr<Session> FindSession(std::string_view id) const;
  // Whether a live session of that id has a user signed in, as its last request left it
  // (Session::SetSignedIn); false for a guest or an unknown id. Thread-safe, without waiting for
  // the session's request in progress.
  bool IsSignedIn(std::string_view id) const;
  // Ends a session now, as if it had called Terminate; waits for its request in progress.
  void EndSession(std::string_view id);
  // Ends the sessions past their idle timeout or lifetime, except those handling a request at
  // this moment; returns how many ended. A server calls it from time to time, so that sessions
  // nobody comes back to free their forms; a cookie of an ended session starts a new one.
  size_t ExpireSessions();

  // Framework (Session): a new main form for `session`. Raises EWebError without a main form.
  std::unique_ptr<TIWAppForm> CreateMainForm(Session& session) const;
  // Framework (Session): the host's data for `session`; null when the host keeps none.
  std::unique_ptr<rtl::TComponent> CreateSessionData(Session& session) const;

 private:
  using TTime = std::chrono::steady_clock::time_point;
  using TSessionList = std::vector<std::shared_ptr<Session>>;
  struct SessionEntry {
    std::shared_ptr<Session> Live;
    TTime Created;
    TTime LastUsed;
    std::string Client;       // the address that started the session
    uint64_t GuestPlace = 0;  // its place among the guests; 0 while signed in
  };
  // A file of the framework's own (script, style sheet), kept compressed once beside its bytes.
  struct FrameworkFile {
    std::string_view Plain;
    std::string Compressed;
    std::string PlainTag;  // ETags of the two representations
    std::string CompressedTag;
  };
  static FrameworkFile LoadFrameworkFile(const char* resourceName);

  Response HandleSessionRequest(const Request& request);
  Response HandleStatic(const Request& request) const;
  // The answer of `session`, in its turn: the session check first, then the page or post-back.
  Response AnswerInSession(Session& session, const Request& request);
  // The session check's reason to end `session`; empty when it goes on.
  std::string ReasonToEnd(Session& session) const;
  // The request's session, or a new one (then `created` is set); null when a new one would be
  // more than the table may hold. Sessions found ended go to `ended`, to be destroyed by the
  // caller outside the table's lock.
  std::shared_ptr<Session> SessionFor(const Request& request, bool& created, TSessionList& ended);
  // With the table lock held.
  std::shared_ptr<Session> FindLiveSession(std::string_view id, TTime now, TSessionList& ended);
  // Whether a new session of `client` may join the table, once the oldest guests of that address
  // beyond its share, expired sessions and, when still full, the oldest guest have gone.
  bool MakeRoomForSession(const std::string& client, TTime now, TSessionList& ended);
  // Ends the oldest of `guests` that is not handling a request; false when all are.
  bool EndOldestIdleGuest(const GuestSessions::TOldestFirst& guests, TSessionList& ended);
  // Removes the entry and its place among the guests; returns the next entry.
  using TEntryIt = std::unordered_map<std::string, SessionEntry>::iterator;
  TEntryIt Erase(TEntryIt entry);
  // Gives the entry a place among the guests, or takes it away, as its session now says.
  void FollowSignIn(SessionEntry& entry);
  bool IsExpired(const SessionEntry& entry, TTime now) const;
  void TakeExpired(TTime now, TSessionList& ended);
  // The answer when signed-in sessions fill the table: how long until the first may end.
  Response TooManySessions() const;
  void FinishRequest(Session& session, bool created, Response& response);
  std::string SessionCookie(const std::string& value) const;

  FrameworkFile FScript;
  FrameworkFile FStyleSheet;
  TFormFactory FMainForm;
  TDataFactory FSessionData;
  TSessionCheck FSessionCheck;
  std::string FCookieName = "IWSESSION";
  std::string FIconURL;
  SessionSettings FSettings;
  TClock FClock = std::chrono::steady_clock::now;
  mutable std::mutex FTableLock;
  std::unordered_map<std::string, SessionEntry> FSessions;
  GuestSessions FGuests;  // of FSessions' sessions
};

}  // namespace web

#pragma GCC visibility pop
