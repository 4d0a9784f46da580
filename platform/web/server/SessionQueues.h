// Where requests of one session wait for their turn: in the order they came, one at a time, and
// without holding a thread while they wait. Each session, known by the id its cookie names, has a
// queue of jobs; its first job is handed to the workers, and when it ends the next one is handed
// on, behind the jobs of other sessions that came meanwhile, so that a busy session cannot keep a
// worker to itself. The queue of a session is bounded: a job beyond it is refused at once, so one
// cookie cannot pile up requests. A job without a session id (a request that will start a session)
// waits in no queue.
#pragma once

#include <boost/asio/thread_pool.hpp>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace web {

class SessionQueues {
 public:
  using Job = std::function<void()>;
  using Workers = boost::asio::thread_pool::executor_type;

  // `maxPending`: how many jobs one session may have at once, the running one included (at
  // least 1). `workers` must outlive the queues' jobs.
  SessionQueues(Workers workers, size_t maxPending);
  SessionQueues(const SessionQueues&) = delete;
  SessionQueues& operator=(const SessionQueues&) = delete;

  // Runs `job` on a worker once the earlier jobs of session `id` have ended; with an empty id, as
  // soon as a worker is free. False, and the job is dropped, when the session already has
  // maxPending jobs. `job` must not throw. Thread-safe.
  bool Post(const std::string& id, Job job);

 private:
  void RunFirst(const std::string& id);

  Workers FWorkers;
  size_t FMaxPending;
  std::mutex FLock;
  // The jobs of each session with any; the first runs, or is handed to the workers.
  std::unordered_map<std::string, std::deque<Job>> FQueues;
};

}  // namespace web
