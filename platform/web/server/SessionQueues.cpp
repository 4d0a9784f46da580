// The per-session queues over the worker pool and the lanes.
#include "platform/web/server/SessionQueues.h"

#include <algorithm>
#include <boost/asio/post.hpp>

namespace web {

SessionQueues::SessionQueues(Executor workers, size_t maxPending)
    : FWorkers(std::move(workers)), FMaxPending(std::max<size_t>(maxPending, 1)) {}

bool SessionQueues::Post(const std::string& id, Job job, std::optional<Executor> lane) {
  if (id.empty()) {
    boost::asio::post(FWorkers, [job = std::move(job)] {
      if (const Rest rest = job()) {
        rest();
      }
    });
    return true;
  }
  const bool here = lane.has_value();
  {
    std::lock_guard lock(FLock);
    std::deque<Pending>& jobs = FQueues[id];
    if (jobs.size() >= FMaxPending) {
      return false;
    }
    jobs.push_back({std::move(job), std::move(lane)});
    if (jobs.size() > 1) {
      return true;  // the session's running job hands this one on when it ends
    }
  }
  if (here) {
    RunFirst(id);
  } else {
    HandOn(id, std::nullopt);
  }
  return true;
}

void SessionQueues::HandOn(const std::string& id, const std::optional<Executor>& lane) {
  boost::asio::post(lane.value_or(FWorkers), [this, id] { RunFirst(id); });
}

void SessionQueues::RunFirst(const std::string& id) {
  Job job;
  bool onLane = false;
  {
    std::lock_guard lock(FLock);
    // The job stays in the queue, emptied, so that it counts as pending while it runs.
    Pending& first = FQueues.at(id).front();
    job = std::move(first.Run);
    onLane = first.Lane.has_value();
  }
  Rest rest = job();
  job = nullptr;  // what the job holds goes before the next one starts
  if (rest && onLane) {
    boost::asio::post(FWorkers, [this, id, rest = std::move(rest)]() mutable {
      rest();
      rest = nullptr;
      Finish(id);
    });
    return;
  }
  if (rest) {
    rest();
    rest = nullptr;
  }
  Finish(id);
}

void SessionQueues::Finish(const std::string& id) {
  std::optional<Executor> lane;
  {
    std::lock_guard lock(FLock);
    const auto queue = FQueues.find(id);
    queue->second.pop_front();
    if (queue->second.empty()) {
      FQueues.erase(queue);
      return;
    }
    lane = queue->second.front().Lane;
  }
  HandOn(id, lane);
}

}  // namespace web
