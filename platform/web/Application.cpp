// Routing, the session table and the framework's own files.
#include "platform/web/Application.h"

#include <algorithm>
#include <cstdio>

#include "platform/web/Compression.h"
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

// A strong validator of the bytes: resources do not change while the process runs, but differ
// between builds, so the browser's copy is checked, never trusted blindly.
std::string ETagOf(std::string_view data, std::string_view suffix = {}) {
  uint64_t hash = 14695981039346656037ull;  // 64-bit FNV-1a
  for (const unsigned char byte : data) {
    hash = (hash ^ byte) * 1099511628211ull;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return '"' + std::string(text) + std::string(suffix) + "\"";
}

// Whether an If-None-Match list names `etag` (or is "*"); weak tags compare by their value.
bool MatchesETag(std::string_view list, std::string_view etag) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view tag = TrimBlanks(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (tag.substr(0, 2) == "W/") {
      tag.remove_prefix(2);
    }
    if (tag == "*" || tag == etag) {
      return true;
    }
  }
  return false;
}

// One representation of a file: its bytes, ETag and, when compressed, its coding.
struct FileBytes {
  std::string_view Data;
  std::string_view ETag;
  std::string_view Coding;
};

Response FileResponse(const Request& request, const FileBytes& file, std::string_view contentType) {
  Response response;
  response.SetHeader("Cache-Control", "no-cache");
  response.SetHeader("ETag", std::string(file.ETag));
  if (MatchesETag(request.Header("If-None-Match"), file.ETag)) {
    response.Status = 304;
    return response;
  }
  response.SetHeader("Content-Type", std::string(contentType));
  if (!file.Coding.empty()) {
    response.SetHeader("Content-Encoding", std::string(file.Coding));
  }
  response.SetHeader("Content-Length", std::to_string(file.Data.size()));
  if (request.Method != "HEAD") {
    response.Body.assign(file.Data);
  }
  return response;
}

// Compresses a session's answer for a client that takes gzip; short answers and those of other
// types travel as they are.
void CompressForClient(const Request& request, Response& response) {
  if (!IsCompressible(response.Header("Content-Type"))) {
    return;
  }
  response.SetHeader("Vary", "Accept-Encoding");
  if (!AcceptsGzip(request.Header("Accept-Encoding"))) {
    return;
  }
  if (response.Producer) {
    response.Producer = [produce = std::move(response.Producer)](const TBodyWriter& write) {
      TGzipWriter gzip(write);
      produce([&gzip](std::string_view piece) { gzip.Write(piece); });
      gzip.Finish();
    };
    response.SetHeader("Content-Encoding", "gzip");
  } else if (response.Body.size() > kCompressAbove) {
    response.Body = Gzip(response.Body);
    response.SetHeader("Content-Encoding", "gzip");
  }
}

bool IsRead(const Request& request) {
  return request.Method == "GET" || request.Method == "HEAD";
}

}  // namespace

WebApplication::WebApplication()
    : FScript(LoadFrameworkFile("IWSEC_JS")), FStyleSheet(LoadFrameworkFile("IWSEC_CSS")) {
  RegisterWebClasses();
}

WebApplication::FrameworkFile WebApplication::LoadFrameworkFile(const char* resourceName) {
  const std::optional<rtl::TResource> resource = FrameworkResources().Find(resourceName);
  if (!resource) {
    throw EWebError(std::string("The framework's file ") + resourceName + " is not embedded");
  }
  FrameworkFile file;
  file.Plain = resource->Text();
  // The best level: done once, and every page load fetches these.
  file.Compressed = Gzip(file.Plain, 9);
  file.PlainTag = ETagOf(file.Plain);
  file.CompressedTag = ETagOf(file.Plain, "-gzip");
  return file;
}

WebApplication::~WebApplication() = default;

std::unique_ptr<TIWAppForm> WebApplication::CreateMainForm(Session& session) const {
  if (!FMainForm) {
    throw EWebError("The web application has no main form");
  }
  return FMainForm(session);
}

std::unique_ptr<rtl::TComponent> WebApplication::CreateSessionData(Session& session) const {
  return FSessionData ? FSessionData(session) : nullptr;
}

Response WebApplication::Handle(const Request& request) {
  Response response;
  if (IsSessionRequest(request)) {
    response = HandleSessionRequest(request);
    CompressForClient(request, response);
  } else {
    response = HandleStatic(request);
  }
  response.SetHeader("X-Content-Type-Options", "nosniff");
  return response;
}

bool WebApplication::IsSessionRequest(const Request& request) {
  return request.Path == "/" || request.Path == "/event" || request.Path == "/async" ||
         request.Path == "/rows";
}

std::string_view WebApplication::RequestedSessionId(const Request& request) const {
  return request.Cookie(GetCookieName());
}

Response WebApplication::SessionBusyResponse() {
  Response response = PlainResponse(
      503, "This session has too many requests waiting; try again once its page has answered.");
  response.SetHeader("Retry-After", "1");
  return response;
}

Response WebApplication::HandleStatic(const Request& request) const {
  // Browsers ask for the icon there whatever the page names.
  const std::string_view path =
      request.Path == "/favicon.ico" && !FIconURL.empty() ? FIconURL : request.Path;
  const FrameworkFile* own = path == kScriptURL       ? &FScript
                             : path == kStyleSheetURL ? &FStyleSheet
                                                      : nullptr;
  if (own == nullptr && path.rfind("/files/", 0) != 0) {
    return PlainResponse(404, "Not found");
  }
  if (!IsRead(request)) {
    return MethodNotAllowed("GET, HEAD");
  }
  const std::string_view contentType = ContentTypeOf(path);
  if (own != nullptr) {
    const bool compressed = AcceptsGzip(request.Header("Accept-Encoding"));
    Response response =
        FileResponse(request,
                     compressed ? FileBytes{own->Compressed, own->CompressedTag, "gzip"}
                                : FileBytes{own->Plain, own->PlainTag, {}},
                     contentType);
    response.SetHeader("Vary", "Accept-Encoding");
    return response;
  }
  const std::optional<rtl::TResource> resource = gInternalFiles.Find(path);
  if (!resource) {
    return PlainResponse(404, "Not found");
  }
  const std::string etag = ETagOf(resource->Text());
  return FileResponse(request, {resource->Text(), etag, {}}, contentType);
}

Response WebApplication::HandleSessionRequest(const Request& request) {
  const bool page = request.Path == "/";
  if (page && request.Method != "GET" && request.Method != "POST") {
    return MethodNotAllowed("GET, POST");
  }
  if (!page && request.Method != "POST") {
    return MethodNotAllowed("POST");
  }
  // Declared first, so that the sessions found ended are destroyed after every lock is let go.
  TSessionList ended;
  bool created = false;
  std::shared_ptr<Session> session;
  try {
    session = SessionFor(request, created, ended);
  } catch (const std::exception& e) {
    return PlainResponse(500, e.what());
  }
  if (session == nullptr) {
    return TooManySessions();
  }
  Response response;
  std::lock_guard lock(session->Lock());
  session->SetClientAddress(request.ClientAddress);
  try {
    response = AnswerInSession(*session, request);
  } catch (const std::exception& e) {
    // Outside any handler (a form that cannot be created or rendered): nothing to show it on.
    response = PlainResponse(500, e.what());
  }
  FinishRequest(*session, created, response);
  if (response.Producer) {
    // The file is written once this request's lock is let go; the session is kept and locked
    // again for it, so that nothing else of it runs while its data are read.
    response.Producer = [session,
                         produce = std::move(response.Producer)](const TBodyWriter& write) {
      std::lock_guard again(session->Lock());
      produce(write);
    };
  }
  return response;
}

Response WebApplication::AnswerInSession(Session& session, const Request& request) {
  const Session::TRoute route = request.Method == "GET"    ? Session::TRoute::Page
                                : request.Path == "/"      ? Session::TRoute::PlainPost
                                : request.Path == "/event" ? Session::TRoute::Event
                                : request.Path == "/async" ? Session::TRoute::Async
                                                           : Session::TRoute::Rows;
  if (std::string reason = ReasonToEnd(session); !reason.empty()) {
    session.Restart(std::move(reason));
    return session.AnswerAfterRestart(route);
  }
  return session.Handle(route, request.Body);
}

std::string WebApplication::ReasonToEnd(Session& session) const {
  return FSessionCheck ? FSessionCheck(session) : std::string();
}

std::shared_ptr<Session> WebApplication::SessionFor(const Request& request, bool& created,
                                                    TSessionList& ended) {
  const TTime now = FClock();
  if (const std::string_view id = RequestedSessionId(request); !id.empty()) {
    std::lock_guard lock(FTableLock);
    if (auto session = FindLiveSession(id, now, ended)) {
      return session;
    }
  }
  {
    // Before the session is made, so that a full table costs a refusal nothing more.
    std::lock_guard lock(FTableLock);
    if (!MakeRoomForSession(request.ClientAddress, now, ended)) {
      return nullptr;
    }
  }
  auto session = std::make_shared<Session>(*this, RandomHex(kSessionIdBytes));
  session->SetData(CreateSessionData(*session));
  std::lock_guard lock(FTableLock);
  if (!MakeRoomForSession(request.ClientAddress, now, ended)) {
    ended.push_back(std::move(session));  // other requests took the last places meanwhile
    return nullptr;
  }
  SessionEntry& entry =
      FSessions.emplace(session->GetId(), SessionEntry{session, now, now, request.ClientAddress})
          .first->second;
  FollowSignIn(entry);
  created = true;
  return session;
}

std::shared_ptr<Session> WebApplication::FindLiveSession(std::string_view id, TTime now,
                                                         TSessionList& ended) {
  const auto it = FSessions.find(std::string(id));
  if (it == FSessions.end()) {
    return nullptr;
  }
  if (IsExpired(it->second, now)) {
    ended.push_back(std::move(it->second.Live));
    Erase(it);
    return nullptr;
  }
  it->second.LastUsed = now;
  return it->second.Live;
}

bool WebApplication::MakeRoomForSession(const std::string& client, TTime now, TSessionList& ended) {
  bool endedOne = true;
  while (endedOne && FGuests.Of(client).size() >= FSettings.GuestsPerClient) {
    endedOne = EndOldestIdleGuest(FGuests.Of(client), ended);
  }
  if (FSessions.size() >= FSettings.MaxSessions) {
    TakeExpired(now, ended);
  }
  return FSessions.size() < FSettings.MaxSessions || EndOldestIdleGuest(FGuests.All(), ended);
}

bool WebApplication::EndOldestIdleGuest(const GuestSessions::TOldestFirst& guests,
                                        TSessionList& ended) {
  for (const auto& [place, session] : guests) {
    std::unique_lock busy(session->Lock(), std::try_to_lock);
    if (busy.owns_lock()) {
      busy.unlock();
      // Under the table's lock a session's id is its key: ids change only under it.
      const auto it = FSessions.find(session->GetId());
      ended.push_back(std::move(it->second.Live));
      Erase(it);  // `guests` changes: the loop ends here
      return true;
    }
  }
  return false;
}

WebApplication::TEntryIt WebApplication::Erase(TEntryIt entry) {
  if (entry->second.GuestPlace != 0) {
    FGuests.Remove(entry->second.GuestPlace, entry->second.Client);
  }
  return FSessions.erase(entry);
}

void WebApplication::FollowSignIn(SessionEntry& entry) {
  const bool guest = !entry.Live->IsSignedIn();
  if (guest && entry.GuestPlace == 0) {
    entry.GuestPlace = FGuests.Add(entry.Live.get(), entry.Client);
  } else if (!guest && entry.GuestPlace != 0) {
    FGuests.Remove(entry.GuestPlace, entry.Client);
    entry.GuestPlace = 0;
  }
}

bool WebApplication::IsExpired(const SessionEntry& entry, TTime now) const {
  const std::chrono::seconds idle =
      entry.GuestPlace != 0 ? std::min(FSettings.GuestIdleTimeout, FSettings.IdleTimeout)
                            : FSettings.IdleTimeout;
  return now - entry.LastUsed >= idle || now - entry.Created >= FSettings.Lifetime;
}

void WebApplication::TakeExpired(TTime now, TSessionList& ended) {
  for (auto it = FSessions.begin(); it != FSessions.end();) {
    std::unique_lock busy(it->second.Live->Lock(), std::try_to_lock);
    // A session handling a request is not idle; it is looked at again next time.
    if (busy.owns_lock() && IsExpired(it->second, now)) {
      busy.unlock();
      ended.push_back(std::move(it->second.Live));
      it = Erase(it);
    } else {
      ++it;
    }
  }
}

Response WebApplication::TooManySessions() const {
  std::lock_guard lock(FTableLock);
  const TTime now = FClock();
  std::chrono::seconds wait = FSettings.IdleTimeout;
  for (const auto& [id, entry] : FSessions) {
    const TTime end =
        std::min(entry.LastUsed + FSettings.IdleTimeout, entry.Created + FSettings.Lifetime);
    wait = std::min(wait, std::chrono::ceil<std::chrono::seconds>(end - now));
  }
  Response response = PlainResponse(503, "The server has too many sessions; try again later.");
  response.SetHeader("Retry-After",
                     std::to_string(std::max<std::chrono::seconds::rep>(1, wait.count())));
  return response;
}

size_t WebApplication::ExpireSessions() {
  TSessionList ended;
  std::lock_guard lock(FTableLock);
  TakeExpired(FClock(), ended);
  return ended.size();
}

void WebApplication::FinishRequest(Session& session, bool created, Response& response) {
  std::lock_guard lock(FTableLock);
  response.SessionId = session.GetId();
  const auto it = FSessions.find(session.GetId());
  if (session.IsTerminated()) {
    if (it != FSessions.end()) {
      Erase(it);
    }
    response.SetHeader("Set-Cookie", SessionCookie({}) + "; Max-Age=0");
    return;
  }
  if (it != FSessions.end()) {
    it->second.LastUsed = FClock();  // a long request does not count as idle time
    FollowSignIn(it->second);
  }
  if (session.TakeRenewRequest() && it != FSessions.end()) {
    auto node = FSessions.extract(it);
    session.SetId(RandomHex(kSessionIdBytes));
    node.key() = session.GetId();
    FSessions.insert(std::move(node));
    response.SessionId = session.GetId();
    created = true;
  }
  if (created) {
    response.SetHeader("Set-Cookie", SessionCookie(session.GetId()));
  }
}

std::string WebApplication::GetCookieName() const {
  return FSettings.BehindTls ? "__Host-" + FCookieName : FCookieName;
}

std::string WebApplication::SessionCookie(const std::string& value) const {
  return GetCookieName() + "=" + value + "; Path=/; HttpOnly; SameSite=Strict" +
         (FSettings.BehindTls ? "; Secure" : "");
}

size_t WebApplication::GetSessionCount() const {
  std::lock_guard lock(FTableLock);
  return FSessions.size();
}

std::shared_ptr<Session> WebApplication::FindSession(std::string_view id) const {
  std::lock_guard lock(FTableLock);
  const auto it = FSessions.find(std::string(id));
  return it == FSessions.end() ? nullptr : it->second.Live;
}

bool WebApplication::IsSignedIn(std::string_view id) const {
  std::lock_guard lock(FTableLock);
  const auto it = FSessions.find(std::string(id));
  // The table follows a sign-in when the request that made it is done (FollowSignIn).
  return it != FSessions.end() && it->second.GuestPlace == 0;
}

void WebApplication::EndSession(std::string_view id) {
  std::shared_ptr<Session> session = FindSession(id);
  if (session == nullptr) {
    return;
  }
  std::lock_guard sessionLock(session->Lock());
  session->Terminate();
  std::lock_guard lock(FTableLock);
  if (const auto it = FSessions.find(session->GetId()); it != FSessions.end()) {
    Erase(it);
  }
}

}  // namespace web
