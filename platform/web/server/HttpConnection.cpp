// The connection's read, answer and write cycle, its deadlines and its orderly close.
#include "platform/web/server/HttpConnection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/write.hpp>
#include <cstdio>
#include <sstream>

#include "platform/web/server/HttpServer.h"

namespace web {
namespace {

namespace net = boost::asio;
using boost::system::error_code;

// After an answer that closes the connection, what the client still sends is read and dropped
// for this long before the socket closes: closing with unread input would reset the connection
// and could destroy the answer before the client has read it.
constexpr std::chrono::milliseconds kLingerTime{1'000};

// Bytes asked of the socket at a time.
constexpr size_t kReadSize = 16 * 1024;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string ClientOf(const net::ip::tcp::socket& socket) {
  error_code error;
  const auto endpoint = socket.remote_endpoint(error);
  return error ? std::string() : endpoint.address().to_string();
}

// The adapter's answer; a 500 when the server ran out of memory for it.
HttpExchange AnswerOf(const HttpAdapter& adapter, const PreparedRequest& request) {
  try {
    return adapter.Handle(request);
  } catch (const std::bad_alloc&) {
    HttpExchange exchange;
    exchange.Response = HttpAdapter::ErrorResponse(500);
    return exchange;
  }
}

}  // namespace

void ConnectionSet::Add(HttpConnection* connection) {
  std::lock_guard lock(FLock);
  FConnections.insert(connection);
}

void ConnectionSet::Remove(HttpConnection* connection) {
  std::lock_guard lock(FLock);
  FConnections.erase(connection);
}

std::vector<std::shared_ptr<HttpConnection>> ConnectionSet::Live() {
  std::lock_guard lock(FLock);
  std::vector<std::shared_ptr<HttpConnection>> live;
  for (HttpConnection* connection : FConnections) {
    // A connection whose last owner is gone waits in its destructor for this lock; it is left
    // out, as it needs nothing more.
    if (auto owner = connection->weak_from_this().lock()) {
      live.push_back(std::move(owner));
    }
  }
  return live;
}

void ConnectionSet::ShutdownAll() {
  for (const auto& connection : Live()) {
    connection->Shutdown();
  }
}

void ConnectionSet::CloseAll() {
  for (const auto& connection : Live()) {
    connection->Close();
  }
}

HttpConnection::HttpConnection(net::ip::tcp::socket socket, const HttpServerOptions& options,
                               const HttpAdapter& adapter, ConnectionSet& connections,
                               SessionQueues& queues)
    : FSocket(std::move(socket)),
      FTimer(FSocket.get_executor()),
      FOptions(options),
      FAdapter(adapter),
      FConnections(connections),
      FQueues(queues),
      FClient(ClientOf(FSocket)) {
  FConnections.Add(this);
}

HttpConnection::~HttpConnection() {
  FConnections.Remove(this);
}

void HttpConnection::Start() {
  net::dispatch(FSocket.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
}

void HttpConnection::Shutdown() {
  net::post(FSocket.get_executor(), [self = shared_from_this()] {
    self->FStopping = true;
    if (self->FPhase == Phase::Waiting) {
      self->Close();
    }
  });
}

void HttpConnection::ReadRequest() {
  FParser.emplace();
  ApplyLimits(*FParser, FOptions.Limits);
  FHeaderChecked = false;
  if (FBuffer.size() == 0) {
    if (FStopping) {
      Close();
      return;
    }
    FPhase = Phase::Waiting;
    ArmTimer(FOptions.IdleTimeout);
    ReadSome();
  } else {
    // The client sent the next request along with the last one.
    StartReading();
    Parse();
  }
}

void HttpConnection::StartReading() {
  FPhase = Phase::Reading;
  FRequestStart = Clock::now();
  ArmTimer(FOptions.RequestDeadline);
}

void HttpConnection::ReadSome() {
  // The socket is read directly and the bytes fed to the parser, rather than through Beast's
  // read operations, because those finish only once the parser takes bytes, which it does not
  // before the whole header is there: the first byte of a request must start its deadline.
  FSocket.async_read_some(FBuffer.prepare(kReadSize),
                          [self = shared_from_this()](const error_code& error, size_t bytes) {
                            self->FBuffer.commit(bytes);
                            self->OnRead(error, bytes);
                          });
}

void HttpConnection::OnRead(const error_code& error, size_t bytes) {
  if (FPhase != Phase::Waiting && FPhase != Phase::Reading) {
    return;  // a timeout or a stop took over
  }
  if (FPhase == Phase::Waiting && bytes > 0) {
    StartReading();
  }
  if (error) {
    Close();  // the client went away, or closed before its request was complete
    return;
  }
  Parse();
}

void HttpConnection::Parse() {
  for (;;) {
    error_code error;
    const size_t used = FParser->put(FBuffer.data(), error);
    FBuffer.consume(used);
    if (error && error != beast_http::error::need_more) {
      SendError(StatusForParseError(error));
      return;
    }
    if (FParser->is_header_done() && !FHeaderChecked) {
      FHeaderChecked = true;
      if (!AcceptHeader()) {
        return;
      }
      if (!FParser->is_done() && FBuffer.size() == 0 && ExpectsContinue(FParser->get())) {
        SendContinue();
        return;
      }
    }
    if (FParser->is_done()) {
      Dispatch();
      return;
    }
    if (error || used == 0) {
      ReadSome();  // needs more bytes
      return;
    }
  }
}

bool HttpConnection::AcceptHeader() {
  if (const int status = FAdapter.CheckHeader(FParser->get()); status != 0) {
    SendError(status);
    return false;
  }
  return true;
}

void HttpConnection::SendContinue() {
  net::async_write(FSocket, net::buffer(kContinue.data(), kContinue.size()),
                   [self = shared_from_this()](const error_code& error, size_t) {
                     if (self->FPhase != Phase::Reading) {
                       return;
                     }
                     if (error) {
                       self->Close();
                     } else {
                       self->ReadSome();
                     }
                   });
}

void HttpConnection::Dispatch() {
  AccessRecord record = StartRecord();
  PreparedRequest request = FAdapter.Prepare(FParser->release(), FClient, !FStopping);
  record.Client = request.Core.ClientAddress;  // a trusted proxy's client, not the proxy
  if (FAdapter.NeedsSession(request)) {
    Queue(std::move(request), std::move(record));
  } else {
    Reply(AnswerOf(FAdapter, request), std::move(record));
  }
}

void HttpConnection::Queue(PreparedRequest request, AccessRecord record) {
  // No deadline runs while a handler does: it cannot be stopped, and its answer is awaited.
  FPhase = Phase::Handling;
  CancelTimer();
  std::string sessionId = FAdapter.SessionIdOf(request);
  const AnswerShape shape = request.Shape;
  // A signed-in session's request is answered here, on this connection's lane; a guest's (where
  // sign-ins hash their passwords, and what a flood of new sessions brings) on a worker.
  std::optional<SessionQueues::Executor> lane;
  if (FAdapter.IsSignedIn(sessionId)) {
    lane = FSocket.get_executor();
  }
  // The guard keeps the lane running until the answer is back on it, also during a stop.
  auto job = [self = shared_from_this(), guard = net::make_work_guard(FSocket.get_executor()),
              request = std::move(request), record]() -> SessionQueues::Rest {
    try {
      HttpExchange exchange = AnswerOf(self->FAdapter, request);
      if (exchange.Producer) {
        // A download is written at the client's pace, on a worker.
        return [self, guard, exchange = std::make_shared<HttpExchange>(std::move(exchange)),
                record] { self->Produce(std::move(*exchange), record); };
      }
      // On the lane, at once; from a worker, the lane is woken for it.
      net::dispatch(guard.get_executor(), [self, exchange = std::move(exchange), record]() mutable {
        self->OnAnswered(std::move(exchange), std::move(record));
      });
    } catch (const std::bad_alloc&) {
      // Not even a 500 could be made: the connection closes once the job lets go of it.
    }
    return {};
  };
  if (!FQueues.Post(sessionId, std::move(job), std::move(lane))) {
    Reply(HttpAdapter::SessionBusy(shape, std::move(sessionId)), std::move(record));
  }
}

void HttpConnection::OnAnswered(HttpExchange exchange, AccessRecord record) {
  if (FPhase == Phase::Handling) {  // else cut off after the stop's grace
    Reply(std::move(exchange), std::move(record));
  }
}

void HttpConnection::Produce(HttpExchange exchange, AccessRecord record) {
  auto stream = std::make_shared<BodyStream>();
  const auto lane = FSocket.get_executor();
  const TBodyProducer producer = std::move(exchange.Producer);
  record.SessionId = std::move(exchange.SessionId);
  net::post(lane, [self = shared_from_this(), header = std::move(exchange.Response),
                   record = std::move(record), stream]() mutable {
    self->StartStreaming(std::move(header), std::move(record), std::move(stream));
  });
  const auto wake = [&] { net::post(lane, [self = shared_from_this()] { self->SendBody(); }); };
  bool complete = false;
  try {
    producer([&](std::string_view piece) {
      if (stream->Write(piece)) {
        wake();
      }
    });
    complete = true;
  } catch (...) {
    // The client has gone or the producer failed: the body ends here, cut off.
  }
  stream->Finish(complete);
  wake();
}

void HttpConnection::StartStreaming(WireResponse header, AccessRecord record,
                                    std::shared_ptr<BodyStream> stream) {
  if (FPhase != Phase::Handling) {
    stream->Abandon();  // cut off after the stop's grace
    return;
  }
  FPhase = Phase::Streaming;
  FResponse = std::move(header);
  if (FStopping) {
    FResponse.keep_alive(false);
  }
  FRecord = std::move(record);
  FRecord.Status = static_cast<int>(FResponse.result_int());
  FRecord.Bytes = 0;
  FStream = std::move(stream);
  std::ostringstream text;
  text << FResponse.base();
  FPiece = text.str();
  SendPiece(false);
}

void HttpConnection::SendBody() {
  if (FPhase != Phase::Streaming || FSending) {
    return;
  }
  std::string bytes;
  const BodyStream::TState state = FStream->Take(bytes);
  if (state == BodyStream::TState::Failed) {
    WriteAccessLine();
    Close();  // without the last chunk: the client sees the body cut off
    return;
  }
  const bool last = state == BodyStream::TState::Complete;
  if (!last && bytes.empty()) {
    return;  // the worker wakes the lane again once it has more
  }
  FRecord.Bytes += bytes.size();
  const bool chunked = FResponse.chunked();
  FPiece.clear();
  if (chunked && !bytes.empty()) {
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    FPiece = size;
    FPiece += bytes;
    FPiece += "\r\n";
  } else {
    FPiece = std::move(bytes);
  }
  if (last && chunked) {
    FPiece += "0\r\n\r\n";
  }
  SendPiece(last);
}

void HttpConnection::SendPiece(bool last) {
  FSending = true;
  ArmTimer(FOptions.WriteDeadline);
  net::async_write(FSocket, net::buffer(FPiece),
                   [self = shared_from_this(), last](const error_code& error, size_t) {
                     if (self->FPhase != Phase::Streaming) {
                       return;
                     }
                     self->FSending = false;
                     if (error) {
                       self->Close();
                     } else if (last) {
                       self->FStream.reset();
                       self->FPhase = Phase::Writing;
                       self->OnWrite(error);
                     } else {
                       self->CancelTimer();  // no deadline while the worker writes
                       self->SendBody();
                     }
                   });
}

void HttpConnection::Reply(HttpExchange exchange, AccessRecord record) {
  record.SessionId = std::move(exchange.SessionId);
  Write(std::move(exchange.Response), std::move(record));
}

void HttpConnection::SendError(int status) {
  FPhase = Phase::Writing;  // before the cancel, so that the aborted read does nothing
  error_code ignored;
  FSocket.cancel(ignored);
  Write(HttpAdapter::ErrorResponse(status), StartRecord());
}

AccessRecord HttpConnection::StartRecord() const {
  AccessRecord record;
  record.Client = FClient;
  if (FParser && FParser->is_header_done()) {
    const WireRequest& header = FParser->get();
    record.Method = std::string(header.method_string());
    record.Target = std::string(header.target());
  }
  return record;
}

void HttpConnection::Write(WireResponse response, AccessRecord record) {
  FPhase = Phase::Writing;
  FResponse = std::move(response);
  if (FStopping) {
    FResponse.keep_alive(false);  // the stop came while the request was handled
  }
  FRecord = std::move(record);
  FRecord.Status = static_cast<int>(FResponse.result_int());
  FRecord.Bytes = FResponse.body().size();
  ArmTimer(FOptions.WriteDeadline);
  beast_http::async_write(
      FSocket, FResponse,
      [self = shared_from_this()](const error_code& error, size_t) { self->OnWrite(error); });
}

void HttpConnection::OnWrite(const error_code& error) {
  if (FPhase != Phase::Writing) {
    return;
  }
  WriteAccessLine();
  if (error) {
    Close();
  } else if (!FResponse.keep_alive() || FStopping) {
    Linger();
  } else {
    ReadRequest();
  }
}

void HttpConnection::WriteAccessLine() {
  FRecord.Duration =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - FRequestStart);
  const std::string line = FormatAccessLine(FRecord);
  if (FOptions.AccessLog) {
    FOptions.AccessLog(line);
  } else {
    WriteAccessLineToStderr(line);
  }
}

void HttpConnection::Linger() {
  FPhase = Phase::Lingering;
  error_code ignored;
  FSocket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  ArmTimer(kLingerTime);
  DiscardInput();
}

void HttpConnection::DiscardInput() {
  FSocket.async_read_some(net::buffer(FDiscard),
                          [self = shared_from_this()](const error_code& error, size_t) {
                            if (self->FPhase != Phase::Lingering) {
                              return;
                            }
                            if (error) {
                              self->Close();  // the client has closed too
                            } else {
                              self->DiscardInput();
                            }
                          });
}

void HttpConnection::Close() {
  FPhase = Phase::Closed;
  if (FStream) {
    FStream->Abandon();  // the worker writing the body stops at its next piece
  }
  CancelTimer();
  error_code ignored;
  FSocket.shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  FSocket.close(ignored);
}

void HttpConnection::ArmTimer(std::chrono::milliseconds after) {
  const uint64_t generation = ++FTimerGeneration;
  FTimer.expires_after(after);
  FTimer.async_wait([self = shared_from_this(), generation](const error_code& error) {
    if (!error && generation == self->FTimerGeneration) {
      self->OnTimeout();
    }
  });
}

void HttpConnection::CancelTimer() {
  ++FTimerGeneration;
  FTimer.cancel();
}

void HttpConnection::OnTimeout() {
  switch (FPhase) {
    case Phase::Reading:
      // A client that started a request and did not finish it in time: it gets told.
      SendError(408);
      break;
    case Phase::Waiting:
    case Phase::Writing:
    case Phase::Streaming:
    case Phase::Lingering:
      Close();
      break;
    case Phase::Handling:  // no deadline is armed
    case Phase::Closed:
      break;
  }
}

}  // namespace web
