// The web application: the host's main form class and session data, the table of live sessions
// and the request-to-response core. Handle is a pure function of the request as far as the
// transport is concerned: an HTTP server, or a test, hands it a Request and sends the Response.
// It may be called from many threads; requests of one session are handled one at a time.
//
// Routes: "/" (GET renders the session's active form, POST is a post-back), "/async" (POST, an
// asynchronous event), the framework's script and style sheet, and "/files/..." from the registry
// of internal files.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/rtl/Component.h"
#include "platform/web/Request.h"
#include "platform/web/Session.h"

namespace web {

class WebApplication {
 public:
  using TFormFactory = std::function<std::unique_ptr<TIWAppForm>(Session&)>;
  using TDataFactory = std::function<std::unique_ptr<rtl::TComponent>(Session&)>;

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
  // The name of the session cookie.
  const std::string& GetCookieName() const { return FCookieName; }
  void SetCookieName(std::string value) { FCookieName = std::move(value); }

  // The core: turns one request into its response. Thread-safe.
  Response Handle(const Request& request);

  size_t GetSessionCount() const;
  // The live session of that id, or null.
  std::shared_ptr<Session> FindSession(std::string_view id) const;
  // Ends a session now, as if it had called Terminate; waits for its request in progress.
  void EndSession(std::string_view id);

  // Framework (Session): a new main form for `session`. Raises EWebError without a main form.
  std::unique_ptr<TIWAppForm> CreateMainForm(Session& session) const;

 private:
  Response HandleSessionRequest(const Request& request);
  Response HandleStatic(const Request& request) const;
  // The request's session, or a new one (then `created` is set).
  std::shared_ptr<Session> SessionFor(const Request& request, bool& created);
  void FinishRequest(Session& session, bool created, Response& response);
  std::string SessionCookie(const Session& session) const;

  TFormFactory FMainForm;
  TDataFactory FSessionData;
  std::string FCookieName = "IWSESSION";
  mutable std::mutex FTableLock;
  std::unordered_map<std::string, std::shared_ptr<Session>> FSessions;
};

}  // namespace web
