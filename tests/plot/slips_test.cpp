// What the picture program says about slips that would otherwise be drawn
// as if they were results: each row the smallest file or command line that
// shows one, with the status and the message on standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plot/plot.h"

namespace {

namespace fs = std::filesystem;

// A row's expected status from `run`, and one whole line of standard error; an empty message means
// nothing may be written there.
struct Row {
    std::string what;
    std::string file;  // the diagram file's bytes, as d.lvo
    std::vector<std::string> options;
    int status;
    std::string message;  // a whole line of standard error
};

const std::string A = "R    1.0       0.0  \"A\"     black\n";
const std::string B = "TS   2.0      20.0  \"B\"     black\n";
const std::string C = "I    3.0      -5.0  \"C\"     black\n";
const std::string D = "P    4.0      10.0  \"D\"     black\n";
// Placed under a record, this line marks that record, which is then drawn with a ring.
const std::string ERROR_LINE =
    " *** ERROR! Mass defect for this system is too large: system is not stoichiometrically equivalent to the "
    "base system!\n";

// Only the far-off energy, the error lines and a description file given in place of the diagram
// file are reported; a level above a user's --ymax is left out without a word, a description file
// fails with status 1, and option clashes fail with status 2.
const Row ROWS[] = {
    {"a variable read as 0: far beyond the others, drawn beyond a break",
     A + B + C + "P    4.0   83261.0  \"D\"     black\n", {}, 0,
     "Vostrelin-plot: warning: line 4 (P \"D\"): energy 83261.0 lies far above all others and is drawn beyond a "
     "break of the axis; check its energy"},
    {"levels the user's --ymax leaves out are not warned about", A + B + C + D, {"--ymax", "15"}, 0, ""},
    {"the converter's error line under a record", A + B + ERROR_LINE + C + D, {}, 0,
     "Vostrelin-plot: warning: line 2 (TS \"B\"): the converter's error line below it: not stoichiometrically "
     "equivalent to the base system; drawn with a ring"},
    {"an error line with no record above it", "! note\n" + ERROR_LINE + A + B, {}, 0,
     "Vostrelin-plot: warning: line 2: an error line of the converter with no record above it"},
    {"a description given instead of the diagram file",
     "Variables\nA -1.0 1.0\n\nBASE A\nUNIT KCAL\nSystem\nR 1 A \"A\" black\n", {}, 1,
     "Vostrelin-plot: d.lvo: this is a diagram description: convert it with Vostrelin first (Vostrelin d.lvo "
     "gives the diagram file)"},
    {"an option given twice", A + B, {"--ymin", "0", "--ymin", "5"}, 2, "Vostrelin-plot: --ymin given twice"},
    {"--width and --columns", A + B, {"--columns", "2", "--width", "300"}, 2,
     "Vostrelin-plot: --columns and --width both set the width"},
};

TEST(PlotSlips, EachSlipNamedOnStandardError) {
    char pattern[] = "/tmp/vostrelin-plot-slips-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    fs::path here = fs::current_path();
    // Working in a fresh directory lets the relative names d.lvo and d.svg resolve there; the old
    // directory is restored after all rows.
    fs::current_path(dir);
    for (const Row& row : ROWS) {
        std::ofstream("d.lvo", std::ios::binary) << row.file;
        std::vector<std::string> args = row.options;
        args.insert(args.end(), {"-o", "d.svg", "d.lvo"});
        std::ostringstream out, err;
        textio::OutputFile picture;
        EXPECT_EQ(plot::run(args, out, err, picture), row.status) << row.what << "\n" << err.str();
        if (row.message.empty()) {
            EXPECT_EQ(err.str(), "") << row.what;
        } else {
            // Adding "\n" before the output and on both sides of the message makes it match only a
            // whole line of standard error.
            EXPECT_NE(("\n" + err.str()).find("\n" + row.message + "\n"), std::string::npos) << row.what << "\n" << err.str();
        }
        // Removed so that a picture from one row is never left behind for the next.
        fs::remove("d.svg");
    }
    fs::current_path(here);
    fs::remove_all(dir);
}

}  // namespace
