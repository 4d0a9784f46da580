// The hand-over of a streamed body between a worker and a connection's lane.
#include "platform/web/server/BodyStream.h"

namespace web {

bool BodyStream::Write(std::string_view piece) {
  FGathered += piece;
  if (FGathered.size() < kGather) {
    return false;
  }
  std::unique_lock lock(FLock);
  FRoom.wait(lock, [this] { return FAbandoned || FReady.size() < kInFlight; });
  HandOver(lock);
  return true;
}

void BodyStream::Finish(bool complete) {
  std::unique_lock lock(FLock);
  if (complete) {
    FReady += FGathered;
  }
  FGathered.clear();
  FDone = true;
  FComplete = complete;
}

void BodyStream::HandOver(std::unique_lock<std::mutex>& lock) {
  if (FAbandoned) {
    lock.unlock();
    FGathered.clear();
    throw EClientGone();
  }
  FReady += FGathered;
  FGathered.clear();
}

BodyStream::TState BodyStream::Take(std::string& bytes) {
  bytes.clear();
  std::lock_guard lock(FLock);
  bytes.swap(FReady);
  FRoom.notify_one();
  if (!FDone || !bytes.empty()) {
    return TState::More;
  }
  return FComplete ? TState::Complete : TState::Failed;
}

void BodyStream::Abandon() {
  std::lock_guard lock(FLock);
  FAbandoned = true;
  FReady.clear();
  FRoom.notify_one();
}

}  // namespace web
