// The driver: comments, and whole runs whose writes fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "driver/driver.h"
#include "support/failing_output.h"

namespace {

namespace fs = std::filesystem;

// The cut is at the first '!', even inside quotes, and the whitespace before it is kept.
TEST(RemoveComment, CutsAtTheFirstExclamationMark) {
    const std::pair<std::string, std::string> cases[] = {
        {"h2o -76.4 18 ! water, MP2", "h2o -76.4 18 "},
        {"M 1 EA \"a ! inside quotes\" red", "M 1 EA \"a "},
        {"no comment", "no comment"},
        {"!", ""},
    };
    for (auto [in, out] : cases) {
        std::string s = in;
        driver::REMOVECOMMENT(s);
        EXPECT_EQ(s, out) << in;
    }
}

// --help and --version answer on standard output with status 0 and touch no
// file; the version is the project's.
TEST(Questions, HelpAndVersionAnswerWithoutTouchingAFile) {
    const std::pair<const char*, std::string> cases[] = {
        {"--version", "Vostrelin " + std::string(PROJECT_VERSION_TEXT) + "\r\n"},
        {"--help", "Usage: Vostrelin <input file.lvi> [<output file.lvo>]\r\n"},
    };
    // The consoles are built on -1 and read back with captured(). The run must return 0, print the
    // expected start with CRLF line ends, and write nothing to the error console.
    for (const auto& [arg, start] : cases) {
        textio::Console console(-1, "standard output"), errors(-1, "standard error");
        textio::OutputFile output;
        std::vector<std::string> args{arg};
        EXPECT_EQ(driver::run(args, console, errors, output), 0) << arg;
        EXPECT_EQ(console.captured().substr(0, start.size()), start) << arg;
        EXPECT_EQ(errors.captured(), "") << arg;
        EXPECT_FALSE(fs::exists(std::string(arg) + ".lvo")) << arg;
    }
}

// Each test gets its own directory from mkdtemp, removed in TearDown. The output file already
// holds "previous diagram", so a failed run can be checked for leaving it untouched.
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrelin-run-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        input_ = (dir_ / "big.lvi").string();
        output_ = (dir_ / "big.lvo").string();
        // Enough records for several writes of the output buffer.
        std::ofstream in(input_, std::ios::binary);
        in << "VARIABLES\nEA -1.0 1\nEB -1.5 1\n\nBASE EA\nSYSTEM\n";
        for (int i = 0; i < 3000; ++i) {
            // Every 100 records a new SYSTEM block opens: 30 blocks, with the record number
            // restarting at 0 in each.
            if (i > 0 && i % 100 == 0) in << "\nSYSTEM\n";  // 100 systems a block
            in << "S " << i % 100 << " EB \"a system with a long label\" blue\n";
        }
        std::ofstream(output_, std::ios::binary) << "previous diagram\r\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    int run(textio::OutputFile& out) {
        std::vector<std::string> args{input_};
        return driver::run(args, console_, errors_, out);
    }
    std::string output() const {
        std::ifstream in(output_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_;
    std::string input_, output_;
    textio::Console console_{-1, "standard output"};
    textio::Console errors_{-1, "standard error"};
};

TEST_F(Run, CompleteRunReplacesTheDiagram) {
    textio::OutputFile out;
    EXPECT_EQ(run(out), 0);
    std::string written = output();
    EXPECT_EQ(written.substr(0, 20), "S    0.0   -1312.7  ");
    // One line per record: 3000 line ends in the written diagram.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3000);
    EXPECT_EQ(errors_.captured(), "");
}

TEST_F(Run, FailedWriteAnywhereLeavesThePreviousDiagram) {
    textio::OutputFile probe;
    ASSERT_EQ(run(probe), 0);
    // The run above wrote the whole file; count the writes it takes.
    FailingOutput counter(-1, ENOSPC);
    // Built with -1, FailingOutput lets the run finish with status 0. Its writes member then holds
    // the number of writes a complete run takes.
    ASSERT_EQ(run(counter), 0);
    const int total = counter.writes;
    ASSERT_GE(total, 3);
    // The counting runs replaced the diagram, so the previous content is written back before the
    // failing runs.
    std::ofstream(output_, std::ios::binary) << "previous diagram\r\n";
    // The runs fail at the first write, a middle one and the last. Each must return 38, keep the
    // old file byte for byte and report the error once. The directory must hold only the input and
    // output files.
    for (int fail_at : {1, total / 2, total}) {
        errors_.clear();
        FailingOutput out(fail_at, ENOSPC);
        EXPECT_EQ(run(out), 38) << "failing write " << fail_at << " of " << total;
        EXPECT_EQ(output(), "previous diagram\r\n") << "failing write " << fail_at;
        EXPECT_EQ(errors_.captured(),
                  "Error: error during a write: output file \"" + output_ +
                      "\" (No space left on device)\r\n");
        std::size_t files = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
        EXPECT_EQ(files, 2u) << "a temporary file was left behind";
    }
}

}  // namespace
