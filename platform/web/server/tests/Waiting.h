// What the server's tests wait on instead of sleeping: a count of events that a test can wait
// to reach, and a gate that holds callers until the test opens it. Every wait has a limit, so
// that a fault shows as a failed expectation rather than a test that never ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace web::testing {

using namespace std::chrono_literals;

class Events {
 public:
  void Add() {
    std::lock_guard lock(FLock);
    ++FCount;
    FChanged.notify_all();
  }
  // Whether `count` events have happened within `timeout`.
  bool WaitFor(int count, std::chrono::milliseconds timeout = 3s) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, timeout, [&] { return FCount >= count; });
  }

 protected:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FCount = 0;
};

// Its events are the callers that came to it.
class Gate : public Events {
 public:
  // Counts the caller in, then waits while the gate is closed.
  void Pass() {
    std::unique_lock lock(FLock);
    ++FCount;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return FOpen; });
  }
  void Open() {
    std::lock_guard lock(FLock);
    FOpen = true;
    FChanged.notify_all();
  }

 private:
  bool FOpen = false;
};

}  // namespace web::testing
