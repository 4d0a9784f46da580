// An answer's body on its way from the worker that writes it to the connection that sends it.
// The worker waits while the pieces not yet sent add up to kInFlight bytes, so that a body of any
// length takes bounded memory; the connection takes what is there each time it can write. Either
// side may end it: the worker when its producer is done or has failed, the connection when it
// closes, which makes the worker's next piece raise.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace web {

class BodyStream {
 public:
  // Bytes that may wait to be sent before the worker waits too.
  static constexpr size_t kInFlight = 256 * 1024;
  // Pieces are gathered up to this size before they are handed over.
  static constexpr size_t kGather = 32 * 1024;

  // The worker's side: `piece` is gathered, and handed over once kGather bytes are; raises
  // EClientGone once the connection has let go. Returns whether anything was handed over.
  bool Write(std::string_view piece);
  // The worker is done: what is gathered is handed over, with the end (`complete`) or the
  // failure of the body.
  void Finish(bool complete);

  enum class TState { More, Complete, Failed };
  // The connection's side: moves what was handed over into `bytes` (which it empties first) and
  // says whether more is to come.
  TState Take(std::string& bytes);
  // The connection has closed: the worker is woken and its next piece raises.
  void Abandon();

 private:
  void HandOver(std::unique_lock<std::mutex>& lock);

  std::mutex FLock;
  std::condition_variable FRoom;
  std::string FGathered;  // the worker's, not yet handed over
  std::string FReady;     // handed over, not yet taken
  bool FDone = false;
  bool FComplete = false;
  bool FAbandoned = false;
};

// What a body's writer raises once the client has gone.
struct EClientGone : std::exception {
  const char* what() const noexcept override { return "The client has gone"; }
};

}  // namespace web
