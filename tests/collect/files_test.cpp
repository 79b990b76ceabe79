// Every fixture and every real output file: the value of each kind, the
// mass, the frequencies, how the run ended, and each refusal with its
// message. The expected values are the ones the files print (or the sums
// docs/collect.md describes), copied from the files by hand.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "collect/collect.h"

namespace {

using collect::Ending;
using collect::Kind;

const std::string DIR = COLLECT_TEST_DIR;

// One file: what a reader must find. Values per kind in the order
// electronic, zpe, enthalpy, gibbs, zpe-, enthalpy-, gibbs-correction;
// nullptr where the file holds none for the final geometry. Unfinished runs
// and scans give these values only with --allow-unfinished.
struct FileCase {
    const char* path;
    const char* version;
    const char* method;  // "method/basis" as the comment line shows it
    std::array<const char*, collect::KIND_COUNT> values;
    double mass;
    int imaginary;  // -1: no frequencies of the final geometry
    double lowest;
    const char* temperature;
    Ending ending;
    bool scan;
};

constexpr Ending OK = Ending::Normal;

const FileCase FILES[] = {
    // Gaussian fixtures
    {"fixtures/gaussian/g16_opt_freq.log", "16 C.01", "RB3LYP/6-311++G(3df,3pd)",
     {"-382.308266580", "-382.131135", "-382.121307", "-382.164915", "0.177132", "0.186960", "0.143352"},
     130.190, 0, 0.0, "298.150", OK, false},
    {"fixtures/gaussian/g09_mp4_crlf.log", "09 D.01", "MP4/STO-3G",
     {"-75.016068053"}, 18.015, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g09_ccsd_t.log", "09 D.01", "CCSD(T)/STO-3G",
     {"-75.017760422"}, 18.015, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g09_ccsd_t_killed.log", "09 D.01", "CCSD(T)/STO-3G",
     {"-75.017683639"}, 18.015, -1, 0.0, nullptr, Ending::Truncated, false},
    {"fixtures/gaussian/g98_mp2.log", "98 A.11.4", "MP2/6-31G(d)",
     {"-225.53565184706"}, 58.036, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g16_oniom.log", "16 B.01", "ONIOM(B3LYP/6-31G(d):PM6)",
     {"-749.305086117981"}, 76.157, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g09_g3.log", "09 D.01", "G3",
     {nullptr, "-226.057893", "-226.053124", "-226.084161"}, 58.036, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g09_am1.log", "09 A.02", "AM1",
     {"0.0349527236288"}, 78.114, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g03_am1.log", "03 C.02", "AM1",
     {"0.172272018655"}, 104.152, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g09_pm6_zindo.log", "09 A.02", "ZINDO",
     {"-44.3917723007"}, 78.114, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g09_opt_stopped.log", "09 D.01", "B3LYP/6-31G(d)",
     {"-76.4095122215"}, 18.015, -1, 0.0, nullptr, Ending::Unconverged, false},
    {"fixtures/gaussian/g16_scan.log", "16 A.03", "HF/3-21G",
     {"-75.5790338671"}, 18.015, -1, 0.0, nullptr, OK, true},
    {"fixtures/gaussian/g16_ts_hpmodes.log", "16 C.01", "B3LYP/6-31G(d)",
     {"-93.3428991150", "-93.332273", "-93.328485", "-93.353261", "0.010626", "0.014414", "-0.010362"},
     27.026, 1, -1154.3313, "298.150", OK, false},
    {"fixtures/gaussian/g03_win_truncated.log", "03 B.04", "B3LYP/6-31G(d)",
     {"-76.4097243105"}, 18.015, -1, 0.0, nullptr, Ending::Truncated, false},
    // ORCA fixtures
    {"fixtures/orca/orca5_opt_freq.out", "5.0.3", "B3LYP/def2-SVP",
     {"-382.055108614160", "-381.87809248", "-381.86823509", "-381.91114546", "0.17701463", "0.18687202",
      "0.14396165"},
     130.190, 0, 0.0, "298.15", OK, false},
    {"fixtures/orca/orca26_numfreq.out", "2.6", "BP86/SV(P)",
     {"-384.666634398", "-384.49558065", "-384.48002181", "-384.52422182", "0.17105512", "0.18661396",
      "0.14241395"},
     130.190, 0, 0.0, "298.15", OK, false},
    {"fixtures/orca/orca6_saddle.out", "6.0.0", "r2SCAN-3c/def2-mTZVPP",
     {"-93.377410223051", "-93.36927832", "-93.36481792", "-93.38947894", "0.00813190", "0.01259230",
      "-0.01206872"},
     27.026, 2, -1201.44, "310.15", OK, false},
    {"fixtures/orca/orca4_two_jobs.out", "4.2.1", "CCSD(T)/def2-TZVP",
     {"-76.332716531007"}, 18.015, -1, 0.0, nullptr, OK, false},
    {"fixtures/orca/orca_neon_atom.out", "4.0.1.2", "HF/def2-SVP",
     {"-128.488775551893", "-128.48877555", "-128.48641447", nullptr, "0.00000000", "0.00236108", nullptr},
     20.180, -1, 0.0, "298.15", OK, false},
    {"fixtures/orca/orca_scf_error.out", "5.0.4", "PBE0/def2-TZVP",
     {}, 126.745, -1, 0.0, nullptr, Ending::ErrorTermination, false},
    {"fixtures/orca/orca6_scan.out", "6.0.0", "HF/6-31G(d)",
     {"-75.381662017708"}, 17.007, -1, 0.0, nullptr, OK, true},
    // xtb
    {"real/xtb/hcn_ohess.out", "6.5.1", "GFN2-xTB",
     {"-5.504066145899", "-5.487808341746", "-5.484332357669", "-5.507143060847", "0.016257804153",
      "0.019733788230", "-0.003076914948"},
     27.026, 0, 0.0, "298.15", OK, false},
    {"real/xtb/hnc_ohess.out", "6.5.1", "GFN2-xTB",
     {"-5.472159886044", "-5.456407993329", "-5.452777419339", "-5.475797487152", "0.015751892715",
      "0.019382466705", "-0.003637601107"},
     27.026, 0, 0.0, "298.15", OK, false},
    {"real/xtb/hcn_ohess_crash.out", "6.5.1", "GFN2-xTB",
     {"-5.504066145899"}, 27.026, 0, 0.0, nullptr, Ending::Truncated, false},
    {"real/xtb/hcn_sp.out", "6.5.1", "GFN2-xTB", {"-5.504066145896"}, 27.026, -1, 0.0, nullptr, OK, false},
    {"real/xtb/hcn_scan.out", "6.5.1", "GFN2-xTB", {"-5.503075746014"}, 27.026, -1, 0.0, nullptr, OK, true},
    {"real/xtb/ts_hess.out", "6.5.1", "GFN2-xTB",
     {"-5.387376380240", "-5.377362826539", "-5.373585292459", "-5.398328565036", "0.010013553701",
      "0.013791087781", "-0.010952184796"},
     27.026, 1, -1434.45, "298.15", OK, false},
    {"real/xtb/ch3br_ohess.out", "6.5.1", "GFN2-xTB",
     {"-7.745509001959", "-7.709314152529", "-7.705262932833", "-7.733174735848", "0.036194849430",
      "0.040246069126", "0.012334266111"},
     94.939, 0, 0.0, "298.15", OK, false},
    // Psi4
    {"real/psi4/hcn_optfreq.out", "1.3.2", "HF/6-31G*",
     {"-92.87519756354914", "-92.85720796", "-92.85379077", "-92.87652324", "0.01798960", "0.02140679",
      "-0.00132568"},
     27.026, 0, 0.0, "298.15", OK, false},
    {"real/psi4/hcn_mp2.out", "1.3.2", "MP2/6-31G*", {"-93.1543772160489141"}, 27.026, -1, 0.0, nullptr, OK, false},
    {"real/psi4/hcn_ccsdt.out", "1.3.2", "CCSD(T)/6-31G*", {"-93.174849610827920"}, 27.026, -1, 0.0, nullptr, OK,
     false},
    {"real/psi4/ts_optfreq.out", "1.3.2", "HF/6-31G*",
     {"-92.79195350478186", "-92.78033994", "-92.77656299", "-92.80131499", "0.01161356", "0.01539052",
      "-0.00936148"},
     27.026, 1, -1227.3367, "298.15", OK, false},
    {"real/psi4/ts_irc.out", "1.3.2", "HF/6-31G*", {"-92.8751752984160"}, 27.026, -1, 0.0, nullptr, OK, false},
    {"real/psi4/h2o_fdfreq.out", "1.3.2", "HF/6-31G*",
     {"-76.01074628837337", "-75.98775042", "-75.98397244", "-76.00534624", "0.02299587", "0.02677385",
      "0.00540005"},
     18.015, 0, 0.0, "298.15", OK, false},
    {"real/psi4/hnc_optfail.out", "1.3.2", "HF/6-31G*", {"-92.85316393506763"}, 27.026, -1, 0.0, nullptr,
     Ending::Unconverged, false},
    // NWChem: zpe and enthalpy are E + correction, G is H - T*S (computed
    // in double precision, printed as the shortest text of the result).
    {"real/nwchem/hcn_optfreq.out", "7.0.2", "B3LYP/6-31G*",
     {"-93.422618131267", "-93.406160131267", "-93.402679131267", "-93.42552491613966", "0.016458", "0.019939",
      "-0.0029067848726574454"},
     27.026, 0, 0.0, "298.15", OK, false},
    {"real/nwchem/ts_saddlefreq.out", "7.0.2", "B3LYP/6-31G*",
     {"-93.342898967820", "-93.332275967820", "-93.328500967820", "-93.35327246377743", "0.010623", "0.014398",
      "-0.010373495957425047"},
     27.026, 1, -1146.18, "298.15", OK, false},
    {"real/nwchem/hcn_scf.out", "7.0.2", "HF/6-31G*", {"-92.873482180881"}, 27.026, -1, 0.0, nullptr, OK, false},
    {"real/nwchem/hnc_mp2.out", "7.0.2", "MP2/6-31G*", {"-93.125402256121"}, 27.026, -1, 0.0, nullptr, OK, false},
    {"real/nwchem/h2o_ccsdt.out", "7.0.2", "CCSD(T)/6-31G*", {"-76.207539555271467"}, 18.015, -1, 0.0, nullptr, OK,
     false},
    {"real/nwchem/h2o_tce_ccsdt.out", "7.0.2", "CCSD(T)/6-31G*", {"-76.207539531803803"}, 18.015, -1, 0.0, nullptr,
     OK, false},
    {"real/nwchem/hnc_optfail.out", "7.0.2", "B3LYP/6-31G*", {"-93.395904183800"}, 27.026, -1, 0.0, nullptr,
     Ending::Unconverged, false},
};

double parse(const char* text) {
    double v = 0.0;
    std::from_chars(text, text + std::strlen(text), v);
    return v;
}

std::string method_text(const collect::Reading& r) {
    return r.basis.empty() ? r.method : r.method + "/" + r.basis;
}

class EveryFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(EveryFile, ValuesMassFrequenciesAndEnding) {
    const FileCase& c = GetParam();
    collect::Reading r = collect::read_output_file(DIR + "/" + c.path);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(method_text(r), c.method);
    for (std::size_t k = 0; k < collect::KIND_COUNT; ++k) {
        const collect::Decimal* v = r.value(static_cast<Kind>(k));
        if (c.values[k] == nullptr) {
            EXPECT_EQ(v, nullptr) << "kind " << k << ": " << (v ? v->text : "");
            continue;
        }
        ASSERT_NE(v, nullptr) << "kind " << k;
        EXPECT_EQ(v->text, c.values[k]) << "kind " << k;
        EXPECT_EQ(v->value, parse(c.values[k])) << "kind " << k;
    }
    EXPECT_NEAR(collect::molecular_mass(r.atoms), c.mass, 5e-4);
    EXPECT_EQ(r.has_frequencies ? r.imaginary : -1, c.imaginary);
    if (c.imaginary > 0) {
        EXPECT_DOUBLE_EQ(r.lowest_imaginary, c.lowest);
    }
    EXPECT_EQ(r.temperature ? r.temperature->text.c_str() : "", std::string(c.temperature ? c.temperature : ""));
    EXPECT_EQ(r.ending, c.ending);
    EXPECT_EQ(r.scan, c.scan);
}

// What is taken: without --allow-unfinished only finished runs that are
// not scans; with it, every value the file holds.
TEST_P(EveryFile, TakenOnlyWhenFinishedUnlessAllowed) {
    const FileCase& c = GetParam();
    collect::Reading r = collect::read_output_file(DIR + "/" + c.path);
    bool finished = c.ending == OK && !c.scan;
    for (std::size_t k = 0; k < collect::KIND_COUNT; ++k) {
        Kind kind = static_cast<Kind>(k);
        bool present = c.values[k] != nullptr;
        EXPECT_EQ(collect::refusal(r, kind, false).empty(), finished && present) << "kind " << k;
        EXPECT_EQ(collect::refusal(r, kind, true).empty(), present) << "kind " << k;
    }
}

std::string case_name(const ::testing::TestParamInfo<FileCase>& info) {
    std::string name = info.param.path;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Collect, EveryFile, ::testing::ValuesIn(FILES), case_name);

// Each refusal with its message (without --allow-unfinished unless said).
struct RefusalCase {
    const char* path;
    Kind kind;
    bool allow;
    const char* message;
};

const RefusalCase REFUSALS[] = {
    {"fixtures/gaussian/g09_opt_stopped.log", Kind::Electronic, false,
     "the geometry optimisation stopped without converging; --allow-unfinished takes the last complete energy"},
    {"fixtures/gaussian/g09_ccsd_t_killed.log", Kind::Electronic, false,
     "the file ends before the \"Normal termination\" line of its last Gaussian job step; --allow-unfinished"},
    {"fixtures/gaussian/g16_scan.log", Kind::Electronic, false, "a scan has no single right energy"},
    {"fixtures/gaussian/g09_g3.log", Kind::Electronic, false, "a G3 job prints no electronic energy of its own"},
    {"fixtures/gaussian/g09_g3.log", Kind::GibbsCorrection, false, "a G3 job prints its totals, not the corrections"},
    {"fixtures/gaussian/g09_mp4_crlf.log", Kind::Gibbs, false,
     "no Gibbs energy for the final geometry (no frequency calculation there)"},
    {"fixtures/orca/orca4_two_jobs.out", Kind::Zpe, false,
     "the thermochemistry belongs to an earlier job, not to the last one"},
    {"fixtures/orca/orca_neon_atom.out", Kind::Gibbs, false, "the file prints the Gibbs energy as inf"},
    {"fixtures/orca/orca_scf_error.out", Kind::Electronic, false,
     "the run ended with \"ORCA finished by error termination in SCF\""},
    {"fixtures/orca/orca_scf_error.out", Kind::Electronic, true, "no final energy found"},
    {"fixtures/orca/orca6_scan.out", Kind::Electronic, false, "a scan has no single right energy"},
    {"real/xtb/hcn_ohess_crash.out", Kind::Electronic, false, "the file ends before xtb's \"finished run\" line"},
    {"real/xtb/hcn_scan.out", Kind::Electronic, false, "a scan has no single right energy"},
    {"real/xtb/hcn_sp.out", Kind::ZpeCorrection, false, "no zero-point correction for the final geometry"},
    {"real/psi4/ts_irc.out", Kind::Gibbs, false,
     "the thermochemistry is not for the final geometry (an energy evaluation follows it)"},
    {"real/psi4/hnc_optfail.out", Kind::Electronic, false, "the geometry optimisation did not converge"},
    {"real/nwchem/hnc_optfail.out", Kind::Electronic, false, "the geometry optimisation did not converge"},
};

TEST(Refusals, EachWithItsMessage) {
    for (const RefusalCase& c : REFUSALS) {
        collect::Reading r = collect::read_output_file(DIR + "/" + c.path);
        std::string why = collect::refusal(r, c.kind, c.allow);
        EXPECT_NE(why.find(c.message), std::string::npos) << c.path << ": " << why;
    }
}

// The warnings a file gives rise to, in its entry.
TEST(Warnings, FromTheFileItself) {
    const std::pair<const char*, const char*> cases[] = {
        {"fixtures/gaussian/g09_pm6_zindo.log", "the last job step uses ZINDO, the optimisation PM6"},
        {"fixtures/orca/orca4_two_jobs.out", "the last job step uses CCSD(T), the optimisation B3LYP"},
        {"fixtures/gaussian/g09_am1.log", "semi-empirical energy: a heat of formation, not a total energy"},
        {"fixtures/gaussian/g16_ts_hpmodes.log", "not a stationary point (the force test says NO)"},
        {"fixtures/orca/orca6_saddle.out",
         "2 imaginary frequencies (lowest -1201.44 cm-1): neither a minimum nor a transition state"},
    };
    for (const auto& [path, warning] : cases) {
        collect::Entry e;
        e.path = path;
        e.reading = collect::read_output_file(DIR + "/" + path);
        collect::choose(e, false);
        ASSERT_TRUE(e.failure.empty()) << path << ": " << e.failure;
        std::string all;
        for (const std::string& w : e.warnings) all += w + "\n";
        EXPECT_NE(all.find(warning), std::string::npos) << path << ": " << all;
    }
}

// Reads a file held in memory.
collect::Reading read_text(const std::string& text) {
    int fd = ::memfd_create("collect-test", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd, 0, SEEK_SET);
    collect::Reading r = collect::read_output(fd);
    ::close(fd);
    return r;
}

// An xtb charge table whose atomic number is no element: the table is not
// taken, whatever the number's size ("1E300" has no point but fits no int).
TEST(AtomTables, XtbRowWithoutAnElementDropsTheTable) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"6", 3}, {"1E300", 0}, {"-1E300", 0}, {"4294967302", 0}, {"119", 0}, {"0", 0}, {"6.0", 0},
    };
    for (const auto& [z, atoms] : cases) {
        std::string file = "   * xtb version 6.5.1 (unknown)\n\n"
                           "     #   Z          covCN         q      C6AA      a(0)\n"
                           "     1   " + std::string(z) + " C        1.838     0.075    29.260     8.739\n"
                           "     2   7 N        0.910    -0.158    24.421     7.147\n"
                           "     3   1 H        0.927     0.083     1.952     2.185\n\n"
                           "          | TOTAL ENERGY               -5.504066145896 Eh   |\n"
                           " * finished run on 2026/12/13 at 18:41:32.418\n";
        collect::Reading r = read_text(file);
        EXPECT_EQ(r.atoms.total, atoms) << z;
        ASSERT_TRUE(r.value(Kind::Electronic)) << z;
        EXPECT_EQ(r.value(Kind::Electronic)->text, "-5.504066145896") << z;
    }
}

// An ONIOM job's last SCF is a semi-empirical sub-system energy, but its
// energy is the extrapolated total: no heat-of-formation warning.
TEST(Warnings, NoneForTheExtrapolatedOniomEnergy) {
    collect::Entry e;
    e.reading = collect::read_output_file(DIR + "/fixtures/gaussian/g16_oniom.log");
    collect::choose(e, false);
    EXPECT_TRUE(e.warnings.empty());
}

}  // namespace
