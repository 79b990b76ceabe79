// The recomputation takes the molecule as the program treated it: the
// vibrations it counted (3N-7 after Gaussian's Freq=Projected), a nearly
// linear molecule it treated as non-linear (a huge or starred A constant);
// and an option whose value makes the formulas overflow is the one named.
// Each file is a typed fixture with the one line changed that shows the
// case; the values are checked against hand calculations.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "support/collect_run.h"

namespace {

namespace fs = std::filesystem;

const std::string DIR = COLLECT_TEST_DIR;
const std::string G16_NH3 = DIR + "/fixtures/gaussian/g16_nh3_thermo.log";
const std::string ORCA_NH3 = DIR + "/fixtures/orca/orca5_nh3_thermo.out";
const std::string TS = DIR + "/real/psi4/ts_optfreq.out";

constexpr double HARTREE_MOLAR = 4.3597447222071e-18 * 6.02214076e23;
constexpr double R = 1.380649e-23 * 6.02214076e23;
// One cm-1 in hartree: h c / E_h.
constexpr double CM_TO_HARTREE = 6.62607015e-34 * 2.99792458e10 / 4.3597447222071e-18;

using collect_test::Result;
using collect_test::run;

// The value of variable `name` in a block; NaN when absent.
double value(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("\n" + name + " +(-?[0-9.]+) "))) return std::nan("");
    return std::stod(m[1]);
}

class ProgramMolecule : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrelin-molecule-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A copy of a fixture with each regex replaced, as NAME=path.
    std::string changed(const std::string& name, const std::string& from,
                        const std::vector<std::pair<std::string, std::string>>& edits) {
        std::ifstream in(from);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        for (const auto& [re, by] : edits) {
            std::string before = text;
            text = std::regex_replace(text, std::regex(re), by);
            EXPECT_NE(text, before) << re;
        }
        std::string path = (dir_ / (name + ".out")).string();
        std::ofstream(path) << text;
        return name + "=" + path;
    }
    fs::path dir_;
};

// Freq=Projected: 5 vibrations for 4 atoms, as the program's own
// thermochemistry took them; the zero-point correction is half their sum.
// Without the keyword the same 5 are still refused.
TEST_F(ProgramMolecule, ProjectedFrequenciesAreTheProgramsCount) {
    const std::pair<std::string, std::string> one_fewer{
        "Frequencies --   3688.2000              3820.8877              3820.8877",
        "Frequencies --   3820.8877              3820.8877"};
    std::string projected = changed("P", G16_NH3, {{"HF/6-31G\\(d\\) Freq", "HF/6-31G(d) Freq=Projected"}, one_fewer});
    Result r = run({"--recompute", "--energy", "zpe-correction", projected});
    ASSERT_EQ(r.status, 0) << r.err;
    double sum = 1211.4620 + 2 * 1849.8059 + 2 * 3820.8877;
    EXPECT_NEAR(value(r.out, "P"), sum / 2 * CM_TO_HARTREE, 1e-12) << r.out;
    EXPECT_NE(r.out.find("recomputed from 5 frequencies, 3N-7 vibrations as Gaussian took them (the path direction "
                         "projected out)"),
              std::string::npos)
        << r.out;
    std::string plain = changed("Q", G16_NH3, {one_fewer});
    Result refused = run({"--recompute", "--energy", "zpe-correction", plain});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the file prints 5 vibrational frequencies for 4 atoms, not 6"), std::string::npos)
        << refused.err;
}

// ORCA prints a nearly linear molecule's A as 2.2e6 cm-1 and counts 3N-6
// vibrations: the formulas take that A. The rotational entropy changes by
// R/2 ln(A/A'), so G by RT/2 ln(A'/A) against the file with A 10.19287.
TEST_F(ProgramMolecule, HugeConstantOfANonLinearMoleculeAsPrinted) {
    std::string huge = changed("H", ORCA_NH3, {{"cm-1:    10.192870", "cm-1:    2200000.000"}});
    Result r = run({"--recompute", "--energy", "gibbs", huge});
    ASSERT_EQ(r.status, 0) << r.err;
    Result normal = run({"--recompute", "--energy", "gibbs", "N=" + ORCA_NH3});
    ASSERT_EQ(normal.status, 0) << normal.err;
    double expected = R * 298.15 / 2 * std::log(2200000.0 / 10.192870) / HARTREE_MOLAR;
    EXPECT_NEAR(value(r.out, "H") - value(normal.out, "N"), expected, 1e-10) << r.out;
    EXPECT_NE(r.out.find("non-linear as ORCA treated it (A 2200000 cm-1 as printed)"), std::string::npos) << r.out;
}

// Gaussian prints a large A as stars in its constants; its rotational
// temperatures (a wider field) print it, and that A is taken. Starred there
// too, A comes from the final geometry (6 decimals: G to 1e-7 hartree).
TEST_F(ProgramMolecule, StarredConstantFromTheTemperaturesOrTheGeometry) {
    const std::pair<std::string, std::string> starred_ghz{"\\(GHZ\\):        305.57456", "(GHZ):     ************"};
    std::string ghz = changed("S", G16_NH3, {starred_ghz});
    std::string both = changed("T", G16_NH3, {starred_ghz, {"\\(Kelvin\\)     14.66527", "(Kelvin)  ************"}});
    Result normal = run({"--recompute", "--energy", "gibbs", "N=" + G16_NH3});
    ASSERT_EQ(normal.status, 0) << normal.err;
    Result r = run({"--recompute", "--energy", "gibbs", ghz});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(value(r.out, "S"), value(normal.out, "N"), 1e-8) << r.out;
    Result g = run({"--recompute", "--energy", "gibbs", both});
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_NEAR(value(g.out, "T"), value(normal.out, "N"), 1e-7) << g.out;
    EXPECT_NE((g.out + g.err).find("non-linear as Gaussian treated it (A 10.193 cm-1 from the final geometry, printed as stars)"),
              std::string::npos)
        << g.out;
}

// Where the formulas overflow, the option at fault is named.
TEST(OverflowCause, NamesTheOptionAtFault) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--concentration", "1e300", "--energy", "gibbs", TS}, "with --concentration 1e+300 mol/L the formulas"},
        {{"--scale", "1e-300", "--energy", "gibbs", TS}, "with --scale 1e-300 the formulas"},
        {{"--temperature", "1e300", "--energy", "gibbs", TS}, "at 1e+300 K the formulas"},
        {{"--scale", "1e-300", "--concentration", "1e300", "--energy", "gibbs", TS},
         "at 298.15 K with --concentration 1e+300 mol/L and --scale 1e-300 the formulas"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_NE(r.err.find(std::string("cannot recompute the thermochemistry: ") + message), std::string::npos)
            << message << "\n" << r.err;
    }
}

}  // namespace
