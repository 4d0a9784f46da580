// A fresh folder under the system's temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace demo::testing {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    FPath = std::filesystem::temp_directory_path() / ("iwsec-demo-" + std::to_string(random()));
    std::filesystem::create_directories(FPath);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }
  std::string Path() const { return FPath.string(); }
  std::string File(const std::string& name) const { return (FPath / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(FPath / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path FPath;
};

}  // namespace demo::testing
