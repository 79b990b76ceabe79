// Slips on Vostrelin-path's command line: each row the smallest arguments
// that show one, with the status and the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path/path.h"

namespace {

const std::string IRC = std::string(PATH_TEST_DIR) + "/real/psi4/ts_irc_backward.out";

TEST(PathSlips, RepeatedOptionsAndMissingFiles) {
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Row rows[] = {
        {{"--unit", "kj", "--unit", "kcal", IRC}, 2, "Vostrelin-path: --unit given twice"},
        {{"--rmsd", "0.3", IRC, "--rmsd", "0.5"}, 2, "Vostrelin-path: --rmsd given twice"},
        {{"-o", "a.svg", "-o", "b.svg", IRC}, 2, "Vostrelin-path: -o given twice"},
        // After "--" a name that looks like an option is a file, never a repeat.
        {{"--", "--unit", "--unit"}, 29, "--unit: cannot open: No such file or directory"},
        {{"/nonexistent/missing.out"}, 29, "missing.out: cannot open: No such file or directory"},
        {{"--reactant", "/nonexistent/r.xyz", IRC}, 29, "r.xyz: cannot open: No such file or directory"},
    };
    for (const Row& row : rows) {
        std::string out, err;
        EXPECT_EQ(path::run(row.args, out, err), row.status) << err;
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
    }
}

}  // namespace
