// Q-Chem: typed excerpts of each layout (the facts sheet's lines around the
// water numbers of the real Psi4 HF/6-31G* run h2o_fdfreq, whose printed
// thermochemistry is the RRHO one Q-Chem prints: ZPE 14.430 kcal/mol,
// H - E 16.801 kcal/mol, S 44.985 cal/(mol K)). The values: the energy as
// printed; the totals E + correction / 627.5094740631; G = H - T S.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "collect/collect.h"
#include "support/collect_run.h"

namespace {

using collect::Ending;
using collect::Kind;

const std::string DIR = COLLECT_TEST_DIR "/fixtures/qchem/";

struct QchemCase {
    const char* file;
    const char* version;
    const char* method;   // method/basis
    const char* solvent;
    const char* energy;   // electronic
    Ending ending;
    int imaginary;        // -1: no frequencies
};

const QchemCase CASES[] = {
    // a frequency job: its SCF total, "for" line's version
    {"qchem54_h2o_freq.out", "5.4.2", "HF/6-31G*", "", "-76.0107462884", Ending::Normal, 0},
    // an optimisation that reached its maximum cycles, then a fatal error
    {"qchem42_opt_maxcycles.out", "4.2.0", "B3LYP/6-31G*", "", "-76.4095122215", Ending::Unconverged, -1},
    // two jobs: the second's CCSD(T) total, not the first's B3LYP nor its
    // own SCF, MP2, CCD or CCSD
    {"qchem43_opt_then_ccsdt.out", "4.3.0", "CCSD(T)/6-31G*", "", "-76.20817365", Ending::Normal, -1},
    // 6.1.1 with SMD: the "Total energy =" line (G-S, 8 decimals), not the
    // SCF (G-ENP) nor an excited state's "Total energy = ... a.u."
    {"qchem611_smd.out", "6.1.1", "B3LYP/6-31G*", "SMD(water)", "-76.41591141", Ending::Normal, -1},
};

TEST(Qchem, EachLayout) {
    for (const QchemCase& c : CASES) {
        SCOPED_TRACE(c.file);
        collect::Reading r = collect::read_output_file(DIR + c.file);
        EXPECT_EQ(r.program, collect::Program::Qchem);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.method + "/" + r.basis, c.method);
        EXPECT_EQ(r.solvent, c.solvent);
        ASSERT_NE(r.value(Kind::Electronic), nullptr) << r.missing[0];
        EXPECT_EQ(r.value(Kind::Electronic)->text, c.energy);
        EXPECT_EQ(r.ending, c.ending);
        EXPECT_EQ(r.has_frequencies ? r.imaginary : -1, c.imaginary);
        EXPECT_NEAR(collect::molecular_mass(r.atoms), 18.015, 5e-4);
    }
}

// The printed corrections converted: ZPE 14.430, H - E 16.801 kcal/mol,
// G - E = 16.801 - 298.15 x 44.985 / 1000 kcal/mol. The real Psi4 run
// printed the same molecule's totals to 8 decimals: the 3 decimals of
// kcal/mol keep them within 1e-6 hartree.
TEST(Qchem, ThermochemistryConverted) {
    collect::Reading r = collect::read_output_file(DIR + "qchem54_h2o_freq.out");
    constexpr double F = 627.5094740631;
    const std::pair<Kind, double> cases[] = {
        {Kind::ZpeCorrection, 14.430 / F},
        {Kind::EnthalpyCorrection, 16.801 / F},
        {Kind::GibbsCorrection, (16.801 - 298.15 * 44.985 / 1000) / F},
        {Kind::Zpe, -76.0107462884 + 14.430 / F},
        {Kind::Gibbs, -76.0107462884 + (16.801 - 298.15 * 44.985 / 1000) / F},
    };
    for (const auto& [kind, expected] : cases) {
        ASSERT_NE(r.value(kind), nullptr) << collect::kind_word(kind);
        EXPECT_NEAR(r.value(kind)->value, expected, 1e-12) << collect::kind_word(kind);
    }
    EXPECT_NEAR(r.value(Kind::Enthalpy)->value, -75.98397244, 1e-6);
    EXPECT_NEAR(r.value(Kind::Gibbs)->value, -76.00534624, 1e-6);
    EXPECT_EQ(r.temperature->text, "298.15");
}

// --recompute from the frequencies, the moments of inertia (u bohr^2) and
// the symmetry number reproduces the printed block within its rounding;
// the comment line says what the printed values carry.
TEST(Qchem, RecomputeReproducesTheBlock) {
    std::string file = DIR + "qchem54_h2o_freq.out";
    for (const char* kind : {"zpe", "enthalpy", "gibbs"}) {
        collect_test::Result printed = collect_test::run({"--energy", kind, "W=" + file});
        collect_test::Result again = collect_test::run({"--recompute", "--energy", kind, "W=" + file});
        ASSERT_EQ(again.status, 0) << again.err;
        std::smatch a, b;
        ASSERT_TRUE(std::regex_search(printed.out, a, std::regex("\nW +(-?[0-9.]+) ")));
        ASSERT_TRUE(std::regex_search(again.out, b, std::regex("\nW +(-?[0-9.]+) ")));
        EXPECT_NEAR(std::stod(a[1]), std::stod(b[1]), 1e-6) << kind;
    }
    collect_test::Result comment = collect_test::run({"--recompute", "--energy", "gibbs", "W=" + file});
    EXPECT_EQ(comment.out.find("final geometry"), std::string::npos) << "the printed moments, not the geometry";
    collect_test::Result g = collect_test::run({"--energy", "gibbs", "W=" + file});
    EXPECT_NE(g.out.find("as printed: RRHO without electronic entropy (Q-Chem, its kcal/mol printed to 5e-4)"),
              std::string::npos)
        << g.out;
}

// Reads a text as an output file.
collect::Reading read_text(const std::string& text) {
    int fd = ::memfd_create("qchem", 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    collect::Reading r = collect::read_output(fd);
    ::close(fd);
    return r;
}

std::string fixture(const char* name) {
    std::ifstream in(DIR + name);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Endings: cut before the Thank-you box (truncated); a fatal error alone;
// an SCF after an inner job's Thank-you box, cut there.
TEST(Qchem, Endings) {
    std::string freq = fixture("qchem54_h2o_freq.out");
    std::string opt = fixture("qchem42_opt_maxcycles.out");
    const std::pair<std::string, Ending> cases[] = {
        {freq.substr(0, freq.find(" Total job time")), Ending::Truncated},
        {std::regex_replace(opt, std::regex(" \\*\\*  MAXIMUM OPTIMIZATION CYCLES REACHED  \\*\\*\n"), ""),
         Ending::ErrorTermination},
        {freq + " Total energy in the final basis set =      -76.0107462884\n", Ending::Truncated},
    };
    for (const auto& [text, ending] : cases) EXPECT_EQ(read_text(text).ending, ending);
    collect::Reading error = read_text(cases[1].first);
    EXPECT_NE(collect::refusal(error, Kind::Electronic, false).find("Q-Chem fatal error occurred in module OPTMAIN.F"),
              std::string::npos)
        << collect::refusal(error, Kind::Electronic, false);
}

// A correlated method whose total is not read is refused, not given its
// SCF reference.
TEST(Qchem, CorrelatedWithoutTotalRefused) {
    std::string text = std::regex_replace(fixture("qchem43_opt_then_ccsdt.out"),
                                          std::regex("        (MP2 energy|CC[A-Z()]* total energy)[^\n]*\n"), "");
    collect::Reading r = read_text(text);
    EXPECT_EQ(r.value(Kind::Electronic), nullptr);
    EXPECT_NE(r.missing[0].find("the CCSD(T) total is not in the file"), std::string::npos) << r.missing[0];
}

// A finite-difference job: the displaced geometries' SCF energies and
// tables after the molecule's own are not kept; a later job is read anew.
TEST(Qchem, FiniteDifferenceJob) {
    std::string freq = fixture("qchem54_h2o_freq.out");
    const std::string displaced =
        " # Starting finite difference calculation for IDERIV  #\n"
        "             Standard Nuclear Orientation (Angstroms)\n"
        "    I     Atom           X                Y                Z\n"
        " ----------------------------------------------------------------\n"
        "    1      O       0.0000000000    -0.0001798994    -0.0741511058\n"
        "    2      H       0.0000000000    -0.7523863294     0.5079767537\n"
        "    3      H       0.0000000000     0.7552414634     0.5101478481\n"
        " ----------------------------------------------------------------\n"
        " Total energy in the final basis set =      -76.0103301277\n";
    std::size_t at = freq.find("\n **********************************************************************");
    collect::Reading r = read_text(freq.substr(0, at + 1) + displaced + freq.substr(at + 1));
    ASSERT_NE(r.value(Kind::Electronic), nullptr);
    EXPECT_EQ(r.value(Kind::Electronic)->text, "-76.0107462884");
    ASSERT_EQ(r.geometry.size(), 3u);
    EXPECT_DOUBLE_EQ(r.geometry[0].z, -0.0641511058);
    ASSERT_NE(r.value(Kind::Gibbs), nullptr) << r.missing[3];
    // the same in the first of two jobs: the second's totals are its own
    std::string two = fixture("qchem43_opt_then_ccsdt.out");
    std::size_t energy = two.find("   Energy is   -76.408954877");
    collect::Reading second = read_text(two.substr(0, energy) + " # Starting finite difference calculation for IDERIV  #\n" +
                                        two.substr(energy));
    ASSERT_NE(second.value(Kind::Electronic), nullptr);
    EXPECT_EQ(second.value(Kind::Electronic)->text, "-76.20817365");
}

// A molecular mass that is not the sum of the most abundant isotopes
// (deuterium in the input) is refused by --recompute.
TEST(Qchem, OtherIsotopesRefusedByTheRecomputation) {
    std::string text = std::regex_replace(fixture("qchem54_h2o_freq.out"), std::regex("Molecular Mass:    18.010560"),
                                          "Molecular Mass:    20.022830");
    collect::Entry e;
    e.path = "d2o.out";
    e.name = "D2O";
    e.kind = Kind::Gibbs;
    e.reading = read_text(text);
    collect::recompute(e, collect::Recompute{.on = true}, false);
    EXPECT_NE(e.failure.find("the file's molecular mass, 20.02283 u, is not the sum"), std::string::npos) << e.failure;
}

}  // namespace
