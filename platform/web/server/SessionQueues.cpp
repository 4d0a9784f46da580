// The per-session queues over the worker pool.
#include "platform/web/server/SessionQueues.h"

#include <algorithm>
#include <boost/asio/post.hpp>

namespace web {

SessionQueues::SessionQueues(Workers workers, size_t maxPending)
    : FWorkers(std::move(workers)), FMaxPending(std::max<size_t>(maxPending, 1)) {}

bool SessionQueues::Post(const std::string& id, Job job) {
  if (id.empty()) {
    boost::asio::post(FWorkers, std::move(job));
    return true;
  }
  {
    std::lock_guard lock(FLock);
    std::deque<Job>& jobs = FQueues[id];
    if (jobs.size() >= FMaxPending) {
      return false;
    }
    jobs.push_back(std::move(job));
    if (jobs.size() > 1) {
      return true;  // the session's running job hands this one on when it ends
    }
  }
  boost::asio::post(FWorkers, [this, id] { RunFirst(id); });
  return true;
}

void SessionQueues::RunFirst(const std::string& id) {
  Job job;
  {
    std::lock_guard lock(FLock);
    // The job stays in the queue, emptied, so that it counts as pending while it runs.
    job = std::move(FQueues.at(id).front());
  }
  job();
  job = nullptr;  // what the job holds goes before the next one starts
  {
    std::lock_guard lock(FLock);
    const auto queue = FQueues.find(id);
    queue->second.pop_front();
    if (queue->second.empty()) {
      FQueues.erase(queue);
      return;
    }
  }
  boost::asio::post(FWorkers, [this, id] { RunFirst(id); });
}

}  // namespace web
