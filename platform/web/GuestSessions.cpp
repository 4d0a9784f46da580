// The guest index: one ordered map for all guests and one per client address.
#include "platform/web/GuestSessions.h"

namespace web {

uint64_t GuestSessions::Add(Session* session, const std::string& client) {
  const uint64_t place = FNextPlace++;
  FAll.emplace(place, session);
  FByClient[client].emplace(place, session);
  return place;
}

void GuestSessions::Remove(uint64_t place, const std::string& client) {
  FAll.erase(place);
  const auto it = FByClient.find(client);
  if (it == FByClient.end()) {
    return;
  }
  it->second.erase(place);
  if (it->second.empty()) {
    FByClient.erase(it);  // an address flooding once holds nothing afterwards
  }
}

const GuestSessions::TOldestFirst& GuestSessions::Of(const std::string& client) const {
  static const TOldestFirst kNone;
  const auto it = FByClient.find(client);
  return it == FByClient.end() ? kNone : it->second;
}

}  // namespace web
