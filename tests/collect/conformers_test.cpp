// Conformers: files given one name are one species. The lowest conformer
// by the kind collected (not the same file for E and for G), the
// Boltzmann average and the ensemble free energy against hand
// calculations, and the checks that they are one species.
//
// The two conformers are the typed NH3 fixture and a copy whose energy is
// 0.001 hartree lower and whose Gibbs energy is 0.001 hartree higher.
// Hand calculation (RT = 8.314462618 J/(mol K) x T / 2625499.6394799
// J/mol per hartree): at 298.15 K the weights are 0.2574787 (the fixture)
// and 0.7425213 (the copy); sum p_i E_i = -56.18509884331, the ensemble
// -RT ln sum exp(-E_i/RT) = -56.18563740933; at 500 K -56.18500916285 and
// -56.18603152091. 0.001 hartree is 0.6275 kcal/mol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/collect_run.h"

namespace {

namespace fs = std::filesystem;

const std::string DIR = COLLECT_TEST_DIR;
const std::string NH3 = DIR + "/fixtures/gaussian/g16_nh3_thermo.log";
const std::string HCN = DIR + "/real/psi4/hcn_optfreq.out";
const std::string HNC_XTB = DIR + "/real/xtb/hnc_ohess.out";
const std::string HCN_MP2 = DIR + "/real/psi4/hcn_mp2.out";

using collect_test::Result;
using collect_test::run;

// The variable line of `name`: "value mass".
std::string variable(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("\n" + name + " +(-?[0-9.]+) +([0-9.]+)\n"))) return "";
    return m[1].str() + " " + m[2].str();
}

class Conformers : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrelin-conformers-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::ifstream in(NH3);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        const std::pair<const char*, const char*> edits[] = {
            {"E\\(RHF\\) =  -56.1843563220", "E(RHF) =  -56.1853563220"},
            {"Thermal correction to Gibbs Free Energy=         0.019006", "Thermal correction to Gibbs Free Energy=         0.021006"},
            {"Sum of electronic and zero-point Energies=            -56.147356", "Sum of electronic and zero-point Energies=            -56.148356"},
            {"Sum of electronic and thermal Energies=               -56.144506", "Sum of electronic and thermal Energies=               -56.145506"},
            {"Sum of electronic and thermal Enthalpies=             -56.143562", "Sum of electronic and thermal Enthalpies=             -56.144562"},
            {"Sum of electronic and thermal Free Energies=          -56.165350", "Sum of electronic and thermal Free Energies=          -56.164350"},
        };
        for (const auto& [re, by] : edits) {
            std::string before = text;
            text = std::regex_replace(text, std::regex(re), by);
            ASSERT_NE(text, before) << re;
        }
        other_ = (dir_ / "nh3_b.log").string();
        std::ofstream(other_) << text;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string other_;
};

struct ValueCase {
    std::vector<std::string> options;
    const char* value;    // of A
    const char* comment;  // part of the comment line
};

TEST_F(Conformers, LowestAverageAndEnsembleAgainstHandCalculations) {
    const ValueCase cases[] = {
        {{}, "-56.1853563220", "electronic energy, no imaginary frequency, lowest of 2 conformers ("},
        {{"--energy", "gibbs"}, "-56.165350", "lowest of 2 conformers ("},
        {{"--conformers", "boltzmann"}, "-56.1850988433", "Boltzmann average of 2 conformers at 298.15 K ("},
        {{"--conformers", "ensemble"}, "-56.1856374093", "ensemble free energy of 2 conformers at 298.15 K ("},
        {{"--conformers=boltzmann", "--temperature", "500"}, "-56.1850091628",
         "Boltzmann average of 2 conformers at 500 K ("},
        {{"--conformers", "ensemble", "--temperature", "500"}, "-56.1860315209",
         "ensemble free energy of 2 conformers at 500 K ("},
    };
    for (const ValueCase& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("A=" + NH3);
        args.push_back("A=" + other_);
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(variable(r.out, "A"), std::string(c.value) + " 17.031") << r.out;
        EXPECT_EQ(r.out.find("\n! A"), std::string::npos) << "one line per species\n" << r.out;
        std::string all = r.out + r.err;
        EXPECT_NE(all.find(c.comment), std::string::npos) << c.comment << "\n" << all;
    }
}

// Every conformer's difference from the lowest by the kind collected, and
// the weights of the averages.
TEST_F(Conformers, CommentListsEachConformer) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "(" + NH3 + " +0.63 kcal/mol, " + other_ + " 0.00 kcal/mol)"},
        {{"--energy", "gibbs"}, "(" + NH3 + " 0.00 kcal/mol, " + other_ + " +0.63 kcal/mol)"},
        {{"--conformers", "boltzmann"}, "(" + NH3 + " +0.63 kcal/mol 25.7%, " + other_ + " 0.00 kcal/mol 74.3%)"},
    };
    for (const auto& [options, words] : cases) {
        std::vector<std::string> args = options;
        args.push_back("A=" + NH3);
        args.push_back("A=" + other_);
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE((r.out + r.err).find(words), std::string::npos) << words << "\n" << r.out << r.err;
    }
}

// Refusals: another formula (naming both files), a refused conformer, a
// correction; another method is a warning. Names made from the paths that
// happen to agree are no conformers (refused as before).
TEST_F(Conformers, OneSpeciesOrRefused) {
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"A=" + NH3, "A=" + HCN}, "not a conformer of A: " + HCN + " is CHN, " + NH3 + " H3N"},
        {{"--energy", "gibbs", "A=" + HCN, "A=" + HCN_MP2}, "another conformer of A, " + HCN_MP2 + ", is refused"},
        {{"--energy", "gibbs-correction", "A=" + NH3, "A=" + other_}, "a correction (gibbs-correction) has no lowest conformer"},
        {{"--conformers", "mean", "A=" + NH3}, "unknown conformer treatment \"mean\" (lowest, boltzmann, ensemble)"},
    };
    for (const auto& [args, message] : refused) {
        Result r = run(args);
        EXPECT_NE(r.status, 0) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << message << "\n" << r.err;
    }
    Result mixed = run({"A=" + HCN, "A=" + HNC_XTB});
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_NE(mixed.err.find("conformer " + HNC_XTB + ": method GFN2-xTB differs from HF"), std::string::npos) << mixed.err;
    Result saddle = run({"A=" + HCN, "A=" + DIR + "/real/psi4/ts_optfreq.out"});
    EXPECT_NE(saddle.err.find("/ts_optfreq.out has 1 imaginary frequencies, " + HCN + " 0"), std::string::npos) << saddle.err;
    fs::create_directory(dir_ / "copy");
    fs::copy_file(NH3, dir_ / "copy" / "g16_nh3_thermo.log");
    Result derived = run({NH3, (dir_ / "copy" / "g16_nh3_thermo.log").string()});
    EXPECT_EQ(derived.status, 1);
    EXPECT_NE(derived.err.find("the name G16_NH3_THERMO is also that of"), std::string::npos) << derived.err;
}

}  // namespace
