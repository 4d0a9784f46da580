// Where requests of one session wait for their turn: in the order they came, one at a time, and
// without holding a thread while they wait. Each session, known by the id its cookie names, has a
// queue of jobs. A job runs on the workers, or on the I/O thread that read its request (its lane)
// when the server lets it: then, when the session has nothing pending, it runs at once on the
// posting thread, with no hand-off at all. When a job ends, the session's next one is handed to
// where it runs, behind the jobs of other sessions that came meanwhile, so that a busy session
// cannot keep a thread to itself. The queue of a session is bounded: a job beyond it is refused at
// once, so one cookie cannot pile up requests. A job without a session id (a request that will
// start a session) waits in no queue.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace web {

class SessionQueues {
 public:
  // What is left of a job that must not run on a lane (a download written at the client's
  // pace): it runs on a worker, still in the session's turn. Empty when nothing is left.
  using Rest = std::function<void()>;
  using Job = std::function<Rest()>;
  using Executor = boost::asio::any_io_executor;

  // `maxPending`: how many jobs one session may have at once, the running one included (at
  // least 1). `workers` must outlive the queues' jobs.
  SessionQueues(Executor workers, size_t maxPending);
  SessionQueues(const SessionQueues&) = delete;
  SessionQueues& operator=(const SessionQueues&) = delete;

  // Runs `job` once the earlier jobs of session `id` have ended: on `lane` when one is given (at
  // once, on the calling thread, when the session has nothing pending: the caller must be
  // running on `lane`), else on a worker; with an empty id, on a worker as soon as one is free.
  // False, and the job is dropped, when the session already has maxPending jobs. `job` must not
  // throw. Thread-safe.
  bool Post(const std::string& id, Job job, std::optional<Executor> lane = std::nullopt);

 private:
  struct Pending {
    Job Run;
    std::optional<Executor> Lane;
  };
  void RunFirst(const std::string& id);
  // Ends the running job's turn and hands the session's next job on.
  void Finish(const std::string& id);
  void HandOn(const std::string& id, const std::optional<Executor>& lane);

  Executor FWorkers;
  size_t FMaxPending;
  std::mutex FLock;
  // The jobs of each session with any; the first runs, or is handed to where it runs.
  std::unordered_map<std::string, std::deque<Pending>> FQueues;
};

}  // namespace web
