// What the load benchmarks share: the delays their clients measure, in milliseconds, with their
// percentiles, and the reading of their numeric options.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <variant>
#include <vector>

namespace bench {

class Latencies {
 public:
  using Clock = std::chrono::steady_clock;

  void Add(Clock::time_point start) {
    FMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  void Append(const Latencies& other) { FMs.insert(FMs.end(), other.FMs.begin(), other.FMs.end()); }
  size_t Count() const { return FMs.size(); }
  // The value below which `fraction` of the delays lie; 0 without any.
  double Percentile(double fraction) {
    if (FMs.empty()) {
      return 0;
    }
    const auto at = FMs.begin() + static_cast<long>(fraction * static_cast<double>(FMs.size() - 1));
    std::nth_element(FMs.begin(), at, FMs.end());
    return *at;
  }

 private:
  std::vector<double> FMs;
};

struct NumberOption {
  std::string_view Name;  // with its dashes: "--seconds"
  std::variant<int*, double*> Value;
};

// Reads "--name value" pairs into the options' numbers; false for an unknown name, a name
// without a value, or a value that is not a positive number.
inline bool ParseNumberOptions(int argc, char** argv, std::initializer_list<NumberOption> options) {
  if (argc % 2 == 0) {
    return false;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const auto option = std::find_if(options.begin(), options.end(),
                                     [&](const NumberOption& o) { return o.Name == argv[i]; });
    const double value = std::atof(argv[i + 1]);
    if (option == options.end() || !(value > 0)) {
      return false;
    }
    std::visit(
        [&](auto* number) {
          *number = static_cast<std::remove_pointer_t<decltype(number)>>(value);
        },
        option->Value);
  }
  return true;
}

}  // namespace bench
