// The listener, the I/O threads, the workers and the graceful stop.
#include "platform/web/server/HttpServer.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "platform/web/WebError.h"
#include "platform/web/server/HttpConnection.h"

namespace web {
namespace {

namespace net = boost::asio;
using boost::system::error_code;
using net::ip::tcp;

// An accept that failed for want of resources (file descriptors) is tried again after this long
// rather than at once, which would only spin.
constexpr std::chrono::milliseconds kAcceptRetry{100};

// How often expired sessions are looked for: often enough that a session ends soon after its
// time, seldom enough that the table's lock is rarely taken for it.
std::chrono::milliseconds SweepInterval(const SessionSettings& settings) {
  const auto shortest =
      std::min({settings.IdleTimeout, settings.GuestIdleTimeout, settings.Lifetime});
  return std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(shortest) / 4,
                    std::chrono::milliseconds(10), std::chrono::milliseconds(5'000));
}

tcp::endpoint EndpointOf(const HttpServerOptions& options) {
  error_code error;
  const auto address = net::ip::make_address(options.Address, error);
  if (error) {
    throw EWebError("The server address '" + options.Address + "' is not an IP address");
  }
  return {address, options.Port};
}

}  // namespace

int DefaultWorkerCount() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// An I/O thread and the connections it serves, on an io_context of their own: no other thread
// takes their events, so nothing is handed between I/O threads and a handler that runs here
// posts without waking anyone.
struct Lane {
  Lane() : KeepRunning(net::make_work_guard(Context)) {}
  net::io_context Context{1};
  // Until the stop: a lane without connections keeps its thread.
  net::executor_work_guard<net::io_context::executor_type> KeepRunning;
};

struct HttpServer::State {
  State(WebApplication& application, HttpServerOptions options)
      : Application(application),
        Options(std::move(options)),
        Lanes(static_cast<size_t>(std::max(1, Options.Threads))),
        Acceptor(Lanes.front().Context),
        AcceptRetry(Lanes.front().Context),
        Sweep(Lanes.front().Context),
        Workers(static_cast<size_t>(std::max(1, Options.Workers))),
        Queues(Workers.get_executor(), Options.SessionQueue) {}

  void Listen();
  // The adapter for the options and the port listened on; warns of guessed host names.
  void MakeAdapter();
  void Accept();
  void OnAccept(const error_code& error, tcp::socket socket);
  void ScheduleSweep();
  void Run(Lane& lane);
  void CloseListener();
  void StopLanes();

  WebApplication& Application;
  HttpServerOptions Options;
  // Once listening: the default host names need the port.
  std::optional<HttpAdapter> Adapter;
  // Declared before the lanes: handlers that the lanes destroy may still hold connections,
  // which leave this set when they go.
  ConnectionSet Connections;
  // The first lane also runs the listener, the sweep and the signals: the acceptor's handlers
  // and the stop's closing of it run one at a time, so a connection is either accepted before
  // the stop reaches the connections, or not at all.
  std::deque<Lane> Lanes;
  size_t NextLane = 0;  // of the next connection accepted
  tcp::acceptor Acceptor;
  net::steady_timer AcceptRetry;
  net::steady_timer Sweep;
  std::optional<net::signal_set> Signals;
  uint16_t Port = 0;
  std::vector<std::thread> Threads;
  // After the lanes: jobs that the pool or the queues drop hold connections, whose sockets
  // belong to the lanes.
  net::thread_pool Workers;
  SessionQueues Queues;

  std::mutex Lock;
  std::condition_variable Changed;
  bool StopRequested = false;
  int Running = 0;  // lanes whose thread still runs
};

void HttpServer::State::Listen() {
  const tcp::endpoint endpoint = EndpointOf(Options);
  error_code error;
  Acceptor.open(endpoint.protocol(), error);
  if (!error) {
    Acceptor.set_option(net::socket_base::reuse_address(true), error);
  }
  if (!error) {
    Acceptor.bind(endpoint, error);
  }
  if (!error) {
    Acceptor.listen(net::socket_base::max_listen_connections, error);
  }
  if (error) {
    throw EWebError("Cannot listen on " + Options.Address + ":" + std::to_string(Options.Port) +
                    ": " + error.message());
  }
  Port = Acceptor.local_endpoint().port();
}

void HttpServer::State::MakeAdapter() {
  const bool guessed = Options.Hosts.empty() && IsEveryAddress(Options.Address);
  AllowedHosts hosts(Options.Hosts, Options.Address, Port,
                     guessed ? MachineHostNames() : std::vector<std::string>());
  const std::vector<std::string> answered = hosts.Names();
  Adapter.emplace(Application, std::move(hosts), TrustedProxies(Options.TrustedProxyAddresses));
  if (!guessed) {
    return;
  }
  std::string names;
  for (const std::string& name : answered) {
    names += (names.empty() ? "" : ", ") + name;
  }
  const std::string warning =
      "Listening on every address without a list of host names: answering only " + names +
      "; other names get 421. Give the names browsers reach the server by.";
  if (Options.Warnings) {
    Options.Warnings(warning);
  } else {
    std::fprintf(stderr, "%s\n", warning.c_str());
  }
}

void HttpServer::State::Accept() {
  // The lanes take the connections in turn; a connection's handlers run on its lane's thread.
  Lane& lane = Lanes[NextLane++ % Lanes.size()];
  Acceptor.async_accept(lane.Context, [this](const error_code& error, tcp::socket socket) {
    OnAccept(error, std::move(socket));
  });
}

void HttpServer::State::OnAccept(const error_code& error, tcp::socket socket) {
  if (error == net::error::operation_aborted || !Acceptor.is_open()) {
    return;  // stopping
  }
  if (error) {
    AcceptRetry.expires_after(kAcceptRetry);
    AcceptRetry.async_wait([this](const error_code& waited) {
      if (!waited) {
        Accept();
      }
    });
    return;
  }
  std::make_shared<HttpConnection>(std::move(socket), Options, *Adapter, Connections, Queues)
      ->Start();
  Accept();
}

void HttpServer::State::ScheduleSweep() {
  Sweep.expires_after(SweepInterval(Options.Sessions));
  Sweep.async_wait([this](const error_code& error) {
    if (!error) {
      Application.ExpireSessions();
      ScheduleSweep();
    }
  });
}

void HttpServer::State::Run(Lane& lane) {
  for (;;) {
    try {
      lane.Context.run();
      break;
    } catch (const std::exception& e) {
      // A handler that failed takes only its own connection down, never the server.
      std::fprintf(stderr, "http server: %s\n", e.what());
    }
  }
  std::lock_guard lock(Lock);
  --Running;
  Changed.notify_all();
}

void HttpServer::State::CloseListener() {
  error_code ignored;
  Acceptor.close(ignored);
  AcceptRetry.cancel();
  Sweep.cancel();
  if (Signals) {
    Signals->cancel(ignored);
  }
  Connections.ShutdownAll();
  for (Lane& lane : Lanes) {
    lane.KeepRunning.reset();  // each thread ends once its connections have
  }
}

void HttpServer::State::StopLanes() {
  for (Lane& lane : Lanes) {
    lane.Context.stop();
  }
}

HttpServer::HttpServer(WebApplication& application, HttpServerOptions options)
    : FState(std::make_unique<State>(application, std::move(options))) {
  FState->Listen();
  FState->MakeAdapter();
  application.SetSessionSettings(FState->Options.Sessions);
  FState->Accept();
  FState->ScheduleSweep();
  FState->Running = static_cast<int>(FState->Lanes.size());
  for (Lane& lane : FState->Lanes) {
    FState->Threads.emplace_back([state = FState.get(), &lane] { state->Run(lane); });
  }
}

HttpServer::~HttpServer() {
  Stop();
  Wait();
  FState->Workers.join();
}

const std::string& HttpServer::GetAddress() const {
  return FState->Options.Address;
}

uint16_t HttpServer::GetPort() const {
  return FState->Port;
}

void HttpServer::Stop() {
  {
    std::lock_guard lock(FState->Lock);
    if (FState->StopRequested) {
      return;
    }
    FState->StopRequested = true;
    FState->Changed.notify_all();
  }
  net::post(FState->Lanes.front().Context, [state = FState.get()] { state->CloseListener(); });
}

void HttpServer::Wait() {
  bool drained;
  {
    std::unique_lock lock(FState->Lock);
    FState->Changed.wait(lock, [&] { return FState->StopRequested; });
    drained = FState->Changed.wait_for(lock, FState->Options.StopGrace,
                                       [&] { return FState->Running == 0; });
  }
  if (!drained) {
    // What waits for a worker is dropped; what a worker runs finishes, and its answer goes
    // nowhere.
    FState->Workers.stop();
    FState->StopLanes();
  }
  for (std::thread& thread : FState->Threads) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  if (!drained) {
    // What is still in flight after the grace is cut off; no I/O thread runs any more.
    FState->Connections.CloseAll();
  }
}

void HttpServer::StopOnSignals() {
  FState->Signals.emplace(FState->Lanes.front().Context, SIGINT, SIGTERM);
  FState->Signals->async_wait([this](const error_code& error, int) {
    if (!error) {
      Stop();
    }
  });
}

int RunUntilSignalled(HttpServer& server) {
  server.StopOnSignals();
  server.Wait();
  return 0;
}

}  // namespace web
