// Figures of the checks every post of a user runs, on a store of 20,000 users: the first check
// (which builds the index of folded names), a new user name checked and refused as another's in
// other letters, and a new user checked and stored. In memory, so that the figures are the checks'
// own and not the disk's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/DefaultStore.h"
#include "core/SecurityManager.h"

namespace {

constexpr int kUsers = 20000;

// A security manager on an in-memory store of kUsers users, named user1, user2, ...
class Store {
 public:
  Store() {
    core::BindMemoryStore(*FManager, *FOwner);
    db::TDataSet& users = Users();
    users.Open();
    for (int i = 1; i <= kUsers; ++i) {
      users.Append();
      users.FieldByName("username")->SetAsString("user" + std::to_string(i));
      users.Post();
    }
    // Read again, as a page would find them: the index of folded names is to be built anew.
    users.Close();
    users.Open();
  }
  db::TDataSet& Users() { return *FManager->GetUserBindary()->GetDataSet(); }
  // Appends a user of that name and posts it; whether the post went through.
  bool Post(const std::string& name) {
    Users().Append();
    Users().FieldByName("username")->SetAsString(name);
    try {
      Users().Post();
      return true;
    } catch (const rtl::Exception&) {
      Users().Cancel();
      return false;
    }
  }

 private:
  std::unique_ptr<rtl::TComponent> FOwner = std::make_unique<rtl::TComponent>(nullptr);
  core::TzylSecurityManager* FManager = new core::TzylSecurityManager(FOwner.get());
};

void FirstCheck(benchmark::State& state) {
  for (auto _ : state) {
    Store store;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(store.Post("USER1"));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["users"] = kUsers;
}
BENCHMARK(FirstCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void RefusedInOtherLetters(benchmark::State& state) {
  Store store;
  store.Post("USER1");  // builds the index
  int next = 0;
  for (auto _ : state) {
    if (store.Post("USER" + std::to_string(next++ % kUsers + 1))) {
      state.SkipWithError("a name in other letters was stored");
      break;
    }
  }
  state.counters["users"] = kUsers;
}
BENCHMARK(RefusedInOtherLetters)->Unit(benchmark::kMicrosecond);

void NewUserStored(benchmark::State& state) {
  Store store;
  store.Post("USER1");
  int next = 0;
  for (auto _ : state) {
    if (!store.Post("newcomer" + std::to_string(next++))) {
      state.SkipWithError("a new name was refused");
      break;
    }
  }
  state.counters["users"] = kUsers;
}
BENCHMARK(NewUserStored)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
