// Opening an address runs the handler with the address as one argument, never through a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/desktop/Presenter.h"

namespace desktop {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder =
        std::filesystem::temp_directory_path() / ("desktop_program_" + std::to_string(::getpid()));
    std::filesystem::create_directories(FFolder);
    FRecorder = (FFolder / "record").string();
    std::ofstream(FRecorder)
        << "#!/bin/sh\nout=$1\nshift\nprintf '%s\\n' \"$#\" \"$@\" > \"$out\"\n";
    ::chmod(FRecorder.c_str(), 0700);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }

  std::string Recorded() const {
    std::ifstream in(FFolder / "args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path FFolder;
  std::string FRecorder;
};

TEST_F(ProgramTest, ArgumentsArriveAsGiven) {
  for (const std::string address :
       {"https://example.org/a?b=1&c=2", "mailto:sales@example.org", "x; touch pwned $(id) `id`"}) {
    SCOPED_TRACE(address);
    RunProgram({FRecorder, (FFolder / "args").string(), address});
    EXPECT_EQ(Recorded(), "1\n" + address + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ProgramTest, FailuresSayWhat) {
  struct Row {
    std::vector<std::string> Argv;
    const char* Message;
  };
  const Row rows[] = {
      {{"no-such-program-here"}, "Cannot start no-such-program-here"},
      {{"false"}, "false failed with status 1"},
      {{}, "No program to run"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Message);
    try {
      RunProgram(row.Argv);
      ADD_FAILURE() << "ran";
    } catch (const rtl::Exception& e) {
      EXPECT_NE(e.Message().find(row.Message), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace desktop
