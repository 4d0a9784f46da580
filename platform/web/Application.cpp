// Routing, the session table and the framework's own files.
#include "platform/web/Application.h"

#include "platform/web/InternalFiles.h"
#include "platform/web/Page.h"
#include "platform/web/Random.h"
#include "platform/web/Registration.h"
#include "platform/web/WebError.h"
#include "platform/web/WebResources.h"

namespace web {
namespace {

constexpr size_t kSessionIdBytes = 24;  // 192 bits

Response PlainResponse(int status, std::string text) {
  Response response;
  response.Status = status;
  response.SetHeader("Content-Type", "text/plain; charset=utf-8");
  response.SetHeader("Cache-Control", "no-store");
  response.Body = std::move(text);
  return response;
}

Response MethodNotAllowed(std::string allowed) {
  Response response = PlainResponse(405, "Method not allowed");
  response.SetHeader("Allow", std::move(allowed));
  return response;
}

Response ResourceResponse(const rtl::TResource& resource, std::string_view contentType, bool head) {
  Response response;
  response.SetHeader("Content-Type", std::string(contentType));
  response.SetHeader("Cache-Control", "no-cache");
  response.SetHeader("Content-Length", std::to_string(resource.Data.size()));
  if (!head) {
    response.Body.assign(resource.Text());
  }
  return response;
}

bool IsRead(const Request& request) {
  return request.Method == "GET" || request.Method == "HEAD";
}

}  // namespace

WebApplication::WebApplication() {
  RegisterWebClasses();
}

WebApplication::~WebApplication() = default;

std::unique_ptr<TIWAppForm> WebApplication::CreateMainForm(Session& session) const {
  if (!FMainForm) {
    throw EWebError("The web application has no main form");
  }
  return FMainForm(session);
}

Response WebApplication::Handle(const Request& request) {
  Response response;
  if (request.Path == "/" || request.Path == "/async") {
    response = HandleSessionRequest(request);
  } else {
    response = HandleStatic(request);
  }
  response.SetHeader("X-Content-Type-Options", "nosniff");
  return response;
}

Response WebApplication::HandleStatic(const Request& request) const {
  std::optional<rtl::TResource> resource;
  std::string_view contentType;
  if (request.Path == kScriptURL || request.Path == kStyleSheetURL) {
    resource = FrameworkResources().Find(request.Path == kScriptURL ? "IWSEC_JS" : "IWSEC_CSS");
    contentType = ContentTypeOf(request.Path);
  } else if (request.Path.rfind("/files/", 0) == 0) {
    resource = gInternalFiles.Find(request.Path);
    contentType = ContentTypeOf(request.Path);
  } else {
    return PlainResponse(404, "Not found");
  }
  if (!IsRead(request)) {
    return MethodNotAllowed("GET, HEAD");
  }
  if (!resource) {
    return PlainResponse(404, "Not found");
  }
  return ResourceResponse(*resource, contentType, request.Method == "HEAD");
}

Response WebApplication::HandleSessionRequest(const Request& request) {
  const bool page = request.Path == "/";
  if (page && request.Method != "GET" && request.Method != "POST") {
    return MethodNotAllowed("GET, POST");
  }
  if (!page && request.Method != "POST") {
    return MethodNotAllowed("POST");
  }
  bool created = false;
  Response response;
  std::shared_ptr<Session> session;
  try {
    session = SessionFor(request, created);
  } catch (const std::exception& e) {
    return PlainResponse(500, e.what());
  }
  std::lock_guard lock(session->Lock());
  try {
    response =
        request.Method == "GET" ? session->HandlePage() : session->HandlePost(request.Body, !page);
  } catch (const std::exception& e) {
    // Outside any handler (a form that cannot be created or rendered): nothing to show it on.
    response = PlainResponse(500, e.what());
  }
  FinishRequest(*session, created, response);
  return response;
}

std::shared_ptr<Session> WebApplication::SessionFor(const Request& request, bool& created) {
  if (const std::string_view id = request.Cookie(FCookieName); !id.empty()) {
    if (auto session = FindSession(id)) {
      return session;
    }
  }
  auto session = std::make_shared<Session>(*this, RandomHex(kSessionIdBytes));
  if (FSessionData) {
    session->SetData(FSessionData(*session));
  }
  std::lock_guard lock(FTableLock);
  FSessions.emplace(session->GetId(), session);
  created = true;
  return session;
}

void WebApplication::FinishRequest(Session& session, bool created, Response& response) {
  std::lock_guard lock(FTableLock);
  if (session.IsTerminated()) {
    FSessions.erase(session.GetId());
    response.SetHeader("Set-Cookie",
                       FCookieName + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
    return;
  }
  if (session.TakeRenewRequest()) {
    auto node = FSessions.extract(session.GetId());
    session.SetId(RandomHex(kSessionIdBytes));
    node.key() = session.GetId();
    FSessions.insert(std::move(node));
    created = true;
  }
  if (created) {
    response.SetHeader("Set-Cookie", SessionCookie(session));
  }
}

std::string WebApplication::SessionCookie(const Session& session) const {
  return FCookieName + "=" + session.GetId() + "; Path=/; HttpOnly; SameSite=Strict";
}

size_t WebApplication::GetSessionCount() const {
  std::lock_guard lock(FTableLock);
  return FSessions.size();
}

std::shared_ptr<Session> WebApplication::FindSession(std::string_view id) const {
  std::lock_guard lock(FTableLock);
  const auto it = FSessions.find(std::string(id));
  return it == FSessions.end() ? nullptr : it->second;
}

void WebApplication::EndSession(std::string_view id) {
  std::shared_ptr<Session> session = FindSession(id);
  if (session == nullptr) {
    return;
  }
  std::lock_guard sessionLock(session->Lock());
  session->Terminate();
  std::lock_guard lock(FTableLock);
  FSessions.erase(session->GetId());
}

}  // namespace web
