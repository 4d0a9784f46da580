// Units of a loadable module and the table its loader runs. Each unit keeps a counter of the
// modules that have initialized it, so that a unit shared by several modules (or a module loaded
// twice) does its one-time work on the first initialization only and undoes it after the last
// finalization. Apart from the class library's unit, header only: a module needs nothing linked
// to describe its units.
#pragma once
#pragma GCC visibility push(default)

#include <span>

namespace rtl {

class TUnit {
 public:
  using TWork = void (*)();

  // `startUp` runs on the first initialization, `shutDown` once the last one is finalized; either
  // may be null.
  constexpr explicit TUnit(const char* name, TWork startUp = nullptr, TWork shutDown = nullptr)
      : FName(name), FStartUp(startUp), FShutDown(shutDown) {}
  TUnit(const TUnit&) = delete;
  TUnit& operator=(const TUnit&) = delete;

  const char* Name() const { return FName; }

  // Counts down: zero is a unit nobody has initialized.
  void Initialization() {
    if (FCounter-- == 0 && FStartUp != nullptr) {
      FStartUp();
    }
  }

  // Counts up again; a finalization without an initialization is ignored.
  void Finalization() {
    if (FCounter == 0) {
      return;
    }
    if (++FCounter == 0 && FShutDown != nullptr) {
      FShutDown();
    }
  }

  // How many initializations have not been finalized yet.
  int Initializations() const { return -FCounter; }

 private:
  const char* FName;
  TWork FStartUp;
  TWork FShutDown;
  int FCounter = 0;
};

// The class library's own unit (defined in the library).
extern TUnit ClassLibraryUnit;

// What a module's GetPackageInfoTable answers: its units in initialization order, each after the
// units it uses.
struct TPackageInfoTable {
  std::span<TUnit* const> Units;
};

inline void InitializeUnits(const TPackageInfoTable& table) {
  for (TUnit* unit : table.Units) {
    unit->Initialization();
  }
}

inline void FinalizeUnits(const TPackageInfoTable& table) {
  for (auto it = table.Units.rbegin(); it != table.Units.rend(); ++it) {
    (*it)->Finalization();
  }
}

// The entry points every package module exports under these names, with C linkage:
// RTL_PACKAGE_ENTRY void Register() { ... }
#define RTL_PACKAGE_ENTRY extern "C" __attribute__((visibility("default")))

// Initialize, Finalize and GetPackageInfoTable of a module over its unit table.
#define RTL_PACKAGE_UNIT_TABLE(table)                                       \
  RTL_PACKAGE_ENTRY void Initialize() {                                     \
    ::rtl::InitializeUnits(table);                                          \
  }                                                                         \
  RTL_PACKAGE_ENTRY void Finalize() {                                       \
    ::rtl::FinalizeUnits(table);                                            \
  }                                                                         \
  RTL_PACKAGE_ENTRY const ::rtl::TPackageInfoTable* GetPackageInfoTable() { \
    return &(table);                                                        \
  }

using TInitializeProc = void (*)();
using TFinalizeProc = void (*)();
using TGetPackageInfoTableProc = const TPackageInfoTable* (*)();
using TRegisterProc = void (*)();

}  // namespace rtl

#pragma GCC visibility pop
