// The sessions that have not signed in (guests), oldest first, in all and per client address, so
// that the application can bound them per address and let a newcomer take the place of the oldest
// guest rather than be refused. Not thread-safe: the application uses it under its table's lock.
#pragma once
#pragma GCC visibility push(default)

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace web {

class Session;

class GuestSessions {
 public:
  // Guests in the order they were added; the key is the place Add gave.
  using TOldestFirst = std::map<uint64_t, Session*>;

  // Adds `session` (not owned) as the newest guest of `client`; returns its place, for Remove.
  uint64_t Add(Session* session, const std::string& client);
  // Removes the guest at `place`, added for `client`; nothing when it is not there.
  void Remove(uint64_t place, const std::string& client);

  const TOldestFirst& All() const { return FAll; }
  // The guests of `client`; empty when it has none.
  const TOldestFirst& Of(const std::string& client) const;

 private:
  uint64_t FNextPlace = 1;
  TOldestFirst FAll;
  std::unordered_map<std::string, TOldestFirst> FByClient;
};

}  // namespace web

#pragma GCC visibility pop
