// Slips a user makes that would otherwise give a wrong number without a
// word: each row is the smallest command line that shows one, with what the
// collector must say or do.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "collect/collect.h"
#include "support/collect_run.h"

namespace {

const std::string DIR = COLLECT_TEST_DIR;
// Psi4 in C1: symmetry number 1 in the file, C3v final geometry.
const std::string CH3NC = DIR + "/real/psi4/ch3nc_optfreq.out";
const std::string NH3 = DIR + "/real/psi4/nh3_optfreq.out";
const std::string HCN = DIR + "/real/xtb/hcn_ohess.out";

using collect_test::Result;
using collect_test::run;

TEST(Slips, RepeatedOrMalformedOptionsAreUsageErrors) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--energy", "gibbs", "--scale", "0.97", "--scale", "0.95", NH3}, "--scale given twice"},
        {{"--energy", "gibbs", "--temperature=300", "--temperature", "310", NH3}, "--temperature given twice"},
        {{"--energy", "gibbs", "--entropy", "grimme", "--entropy", "truhlar", NH3}, "--entropy given twice"},
        {{"--keep-going", "--keep-going", NH3}, "--keep-going given twice"},
        {{"--energy", "gibbs", "--symmetry", "NH3_OPTFREQ=3", "--symmetry", "nh3_optfreq=2", NH3},
         "--symmetry given twice for NH3_OPTFREQ"},
        {{"--energy", "gibbs", "--symmetry", "NH3_OPTFREQ=0", NH3}, "--symmetry takes NAME=N"},
        {{"--energy", "gibbs", "--symmetry", "3", NH3}, "--symmetry takes NAME=N"},
        {{"--energy", "gibbs", "--symmetry", "X=three", NH3}, "--symmetry takes NAME=N"},
        {{"--energy", "gibbs", "--symmetry", "TS=2", NH3}, "--symmetry TS=...: no file is named TS"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "") << message;
        EXPECT_NE(r.err.find(std::string("Vostrelin-collect: ") + message), std::string::npos) << r.err;
    }
}

// What a Gibbs energy takes as symmetry number, and what the comment line
// and standard error say about it.
struct SymmetryRow {
    std::vector<std::string> args;
    std::string value;    // the block's value of the file
    std::string comment;  // in the comment line
    bool warned;          // the program's number differs from the geometry's, said
};

TEST(Slips, SymmetryNumberOfTheFinalGeometry) {
    const SymmetryRow rows[] = {
        // The file's own: sigma 1 shown, with the group that says otherwise.
        {{"--energy", "gibbs", CH3NC}, "-131.86973654", "sigma = 1 (C3v)", true},
        // auto: RT ln 3 = 0.00103729 hartree at 298.15 K added.
        {{"--energy", "gibbs", "--symmetry", "auto", CH3NC}, "-131.86869925",
         "sigma = 3 (C3v, found; the file's: 1)", false},
        {{"--energy", "gibbs-correction", "--symmetry", "CH3NC=3", "CH3NC=" + CH3NC}, "0.02566500",
         "sigma = 3 (C3v, given; the file's: 1)", false},
        // Agreeing numbers: no warning.
        {{"--energy", "gibbs", NH3}, "-56.16534986", "sigma = 3 (C3v)", false},
        // The electronic energy does not depend on it: nothing said.
        {{CH3NC}, "-131.89436424779490", "", false},
    };
    for (const SymmetryRow& row : rows) {
        Result r = run(row.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(" " + row.value), std::string::npos) << r.out;
        if (row.comment.empty()) {
            EXPECT_EQ(r.out.find("sigma"), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.out.find(row.comment), std::string::npos) << r.out;
        }
        bool warned = r.err.find("symmetry number 1 used, the geometry is C3v (3): G 0.65 kcal/mol lower than with 3") != std::string::npos;
        EXPECT_EQ(warned, row.warned) << r.err;
    }
}

// A recomputation takes the given number: sigma 3 lowers the entropy by
// R ln 3 against the file's sigma 1, as the shift of the file's value does.
TEST(Slips, RecomputationUsesTheGivenSymmetryNumber) {
    Result own = run({"--energy", "gibbs", "--recompute", CH3NC});
    Result three = run({"--energy", "gibbs", "--recompute", "--symmetry", "auto", CH3NC});
    ASSERT_EQ(own.status, 0) << own.err;
    ASSERT_EQ(three.status, 0) << three.err;
    auto value = [](const std::string& out) {
        std::size_t at = out.find("CH3NC_OPTFREQ  ", out.find("VARIABLES"));
        return std::stod(out.substr(at + 15));
    };
    EXPECT_NEAR(value(three.out) - value(own.out), 0.00103729, 2e-8);
}

// A --concentration between the files of one group leaves them at two
// standard states: said, naming both; before the group's first file, not.
TEST(Slips, OneStandardStatePerGroup) {
    const std::string HCN4 = DIR + "/real/psi4/hcn_optfreq.out", HNC4 = DIR + "/real/psi4/hnc_optfreq.out";
    Result mixed = run({"--energy", "gibbs", HCN4, "--concentration", "1", HNC4});
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_NE(mixed.err.find("hnc_optfreq.out: standard state 1 mol/L differs from gas at 1 atm of HCN_OPTFREQ"),
              std::string::npos)
        << mixed.err;
    Result one = run({"--energy", "gibbs", "--concentration", "1", HCN4, HNC4});
    EXPECT_EQ(one.err.find("standard state"), std::string::npos) << one.err;
}

// Warnings stand in the comment line: when they do not fit, the model's
// words give way first, never the file's name or the imaginary frequency.
TEST(Slips, WarningsBeforeTheModelsWords) {
    collect::Entry e;
    e.path = "ts.out";
    e.name = "TS";
    e.kind = collect::Kind::Gibbs;
    e.reading = collect::read_output_file(DIR + "/real/psi4/ts_optfreq.out");
    e.thermo_text = " at 298.15 K, 1 mol/L, quasi-RRHO (Grimme entropy, Head-Gordon enthalpy, 100 cm-1), recomputed "
                    "from 2 frequencies scaled by 0.97";
    e.warnings = {std::string(70, 'w'), std::string(40, 'v')};
    std::string line = collect::comment_line(e);
    EXPECT_LE(line.size(), 255u);
    EXPECT_NE(line.find("! TS (CHN): ts.out, Psi4 1.3.2, HF/6-31G*, Gibbs energy at 298.15 K, recomputed, 1 imaginary "
                        "frequency (-1227.34 cm-1)"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("; warning: " + std::string(70, 'w') + "; warning: " + std::string(40, 'v')), std::string::npos)
        << line;
    EXPECT_TRUE(collect::comment_cut(e));  // the model's words in full on standard error
    // With room enough the model's words stay.
    e.warnings = {"short"};
    EXPECT_NE(collect::comment_line(e).find("quasi-RRHO (Grimme entropy"), std::string::npos);
    EXPECT_FALSE(collect::comment_cut(e));
}

// -o never replaces a diagram file; a missing input has the converter's
// status for a file not found.
TEST(Slips, DiagramFilesKeptAndMissingInputsStatus29) {
    char pattern[] = "/tmp/vostrelin-slips-XXXXXX";
    std::filesystem::path dir = ::mkdtemp(pattern);
    const std::string record = "R    1.0       0.0  \"A\"     black\n";
    auto make = [&](const std::string& name, const std::string& bytes) {
        std::ofstream((dir / name).string(), std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string named_lvo = make("old.lvo", "");
    const std::string records = make("diagram.txt", "! a diagram\n" + record);
    const std::string description = make("old.lvi", "VARIABLES\nA -1.0 1.0\n\n");
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* message;
        std::string untouched;  // a file that must keep its bytes ("" : none)
        std::string bytes;
    };
    const Row rows[] = {
        {{"-o", named_lvo, NH3}, 30, "it is a diagram file", named_lvo, ""},
        {{"-o", records, NH3}, 30, "it is a diagram file", records, "! a diagram\n" + record},
        {{"-o", description, NH3}, 0, nullptr, "", ""},
        {{NH3, (dir / "missing.out").string()}, 29, "missing.out: cannot open: No such file or directory", "", ""},
        {{"--keep-going", NH3, (dir / "missing.out").string()}, 29, "missing.out: cannot open", "", ""},
    };
    for (const Row& row : rows) {
        Result r = run(row.args);
        EXPECT_EQ(r.status, row.status) << r.err;
        if (row.message) {
            EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        }
        if (!row.untouched.empty()) {
            std::ifstream in(row.untouched, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.bytes) << row.untouched;
        }
    }
    std::filesystem::remove_all(dir);
}

// Reaction-path runs of every program are refused as structures, whatever
// --allow-unfinished says; a geometry optimisation is not.
TEST(Slips, ReactionPathsAreNotStructures) {
    const std::string PATHS = PATH_TEST_DIR;
    const std::pair<std::string, const char*> rows[] = {
        {PATHS + "/fixtures/g16_irc_two.log", "a Gaussian IRC"},
        {DIR + "/real/psi4/ts_irc.out", "a Psi4 IRC"},
        {PATHS + "/real/psi4/ts_irc_backward.out", "a Psi4 IRC"},
        {PATHS + "/real/nwchem/ts_mepgs.out", "an NWChem IRC (mepgs)"},
        {DIR + "/fixtures/orca/orca6_irc.out", "an ORCA IRC"},
        {DIR + "/fixtures/orca/orca5_neb.out", "an ORCA NEB"},
        {DIR + "/real/psi4/ts_optfreq.out", nullptr},
        {DIR + "/real/nwchem/hcn_optfreq.out", nullptr},
        {DIR + "/fixtures/orca/orca6_saddle.out", nullptr},
    };
    for (const auto& [path, what] : rows) {
        for (bool allow : {false, true}) {
            Result r = allow ? run({"--allow-unfinished", path}) : run({path});
            if (what == nullptr) {
                EXPECT_EQ(r.status, 0) << path << "\n" << r.err;
                continue;
            }
            EXPECT_EQ(r.status, 1) << path;
            EXPECT_EQ(r.out, "") << path;
            EXPECT_NE(r.err.find(std::string(what) + " is a reaction path, not one structure"), std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find("use Vostrelin-path"), std::string::npos) << r.err;
        }
    }
    // The reader still knows the IRC's thermochemistry is the TS's, not the last point's.
    collect::Reading irc = collect::read_output_file(DIR + "/real/psi4/ts_irc.out");
    EXPECT_NE(irc.missing[static_cast<std::size_t>(collect::Kind::Gibbs)].find(
                  "the thermochemistry is not for the final geometry"),
              std::string::npos);
}

}  // namespace
