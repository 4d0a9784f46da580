// One accepted TCP connection of the server: reads requests one after the other (keep-alive and
// pipelining), answers each through the adapter and writes the answer back. All of a
// connection's I/O runs on its lane, the I/O thread it was given, so its state needs no lock;
// lanes run in parallel. Files and refusals are answered there at once; a request for a session
// waits in that session's queue: a signed-in session's runs on the lane, a guest's on a worker,
// which hands the answer back to the lane. An answer whose body is written as it is sent (a
// download) is written by a worker into a BodyStream, which the lane sends from, a piece at a
// time. A single timer enforces the idle timeout, the request deadline and the write deadline.
// The set of live connections lets a stop reach them all.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/web/server/AccessLog.h"
#include "platform/web/server/BodyStream.h"
#include "platform/web/server/HttpExchange.h"
#include "platform/web/server/SessionQueues.h"

namespace web {

struct HttpServerOptions;
class HttpConnection;

// The live connections, for a stop to reach. Thread-safe.
class ConnectionSet {
 public:
  void Add(HttpConnection* connection);
  void Remove(HttpConnection* connection);
  // Asks every live connection to close once it has nothing in flight.
  void ShutdownAll();
  // Closes every live connection now. Only while no thread runs the connections' handlers.
  void CloseAll();

 private:
  std::vector<std::shared_ptr<HttpConnection>> Live();

  std::mutex FLock;
  std::unordered_set<HttpConnection*> FConnections;  // not owned; each removes itself
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  // `socket` must run on a lane: an io_context that one thread runs. The options, adapter, set and
  // queues must outlive the connection; the connection enters `connections` and leaves it when
  // destroyed.
  HttpConnection(boost::asio::ip::tcp::socket socket, const HttpServerOptions& options,
                 const HttpAdapter& adapter, ConnectionSet& connections, SessionQueues& queues);
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;
  ~HttpConnection();

  // Starts reading the first request.
  void Start();
  // From any thread: closes the connection now when it waits for a request, else after it has
  // answered the one in flight.
  void Shutdown();
  // Closes the connection now. Only while no thread runs its handlers.
  void Close();

 private:
  // Handling: a worker has the request, or it waits in its session's queue. Streaming: the
  // answer's header is sent and a worker writes its body.
  enum class Phase { Waiting, Reading, Handling, Writing, Streaming, Lingering, Closed };
  using Clock = std::chrono::steady_clock;

  void ReadRequest();
  void StartReading();
  void ReadSome();
  void OnRead(const boost::system::error_code& error, size_t bytes);
  // Feeds the buffered bytes to the parser and acts on what it found.
  void Parse();
  // Whether the header, just parsed, lets the request go on; answers it when not.
  bool AcceptHeader();
  void SendContinue();
  void Dispatch();
  // Hands a session's request to its queue, or answers it busy.
  void Queue(PreparedRequest request, AccessRecord record);
  // On the lane, with the answer.
  void OnAnswered(HttpExchange exchange, AccessRecord record);
  // On a worker: runs the answer's producer into a stream that the lane sends from.
  void Produce(HttpExchange exchange, AccessRecord record);
  // On the lane: sends the header of an answer whose body `stream` brings.
  void StartStreaming(WireResponse header, AccessRecord record, std::shared_ptr<BodyStream> stream);
  // On the lane: sends what the stream has, unless a piece is on its way.
  void SendBody();
  void SendPiece(bool last);
  void Reply(HttpExchange exchange, AccessRecord record);
  void SendError(int status);
  void Write(WireResponse response, AccessRecord record);
  void OnWrite(const boost::system::error_code& error);
  void WriteAccessLine();
  void Linger();
  void DiscardInput();
  void ArmTimer(std::chrono::milliseconds after);
  void CancelTimer();
  void OnTimeout();
  AccessRecord StartRecord() const;

  boost::asio::ip::tcp::socket FSocket;
  boost::asio::steady_timer FTimer;
  const HttpServerOptions& FOptions;
  const HttpAdapter& FAdapter;
  ConnectionSet& FConnections;
  SessionQueues& FQueues;
  std::string FClient;
  boost::beast::flat_buffer FBuffer;
  std::optional<RequestParser> FParser;
  WireResponse FResponse;
  AccessRecord FRecord;
  std::shared_ptr<BodyStream> FStream;  // shared with the worker that writes it
  std::string FPiece;                   // on its way to the client
  bool FSending = false;
  Phase FPhase = Phase::Waiting;
  bool FHeaderChecked = false;
  bool FStopping = false;
  // Each arming of the timer gets a new number, so a wait that was overtaken does nothing.
  uint64_t FTimerGeneration = 0;
  Clock::time_point FRequestStart;
  std::array<char, 4096> FDiscard{};
};

}  // namespace web
