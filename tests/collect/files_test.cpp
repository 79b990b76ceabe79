// Every fixture and every real output file: the value of each kind, the
// mass, the frequencies, how the run ended, and each refusal with its
// message. The expected values are the ones the files print (or the sums
// docs/collect.md describes), copied from the files by hand.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <csignal>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "collect/collect.h"
#include "strings/strings.h"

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
    // a double hybrid: the total after the SCF part
    {"fixtures/gaussian/g16_b2plypd3_smd.log", "16 C.01", "B2PLYPD3/def2TZVP",
     {"-76.484834187"}, 18.015, -1, 0.0, nullptr, OK, false},
    // composite schemes: the job's own totals, not those of the schemes it
    // prints beside them, nor its HF or B3LYP step's thermochemistry
    {"fixtures/gaussian/g09_g2.log", "09 D.01", "G2", {nullptr, "-76.332049", "-76.328269", "-76.349691"},
     18.015, -1, 0.0, nullptr, OK, false},
    {"fixtures/gaussian/g16_cbsqb3.log", "16 C.01", "CBS-QB3", {nullptr, "-76.380714", "-76.376934", "-76.398356"},
     18.015, -1, 0.0, nullptr, OK, false},
    // a frequency step after a scan: its values, with a warning
    {"fixtures/gaussian/g16_scan_then_freq.log", "16 A.03", "HF/3-21G",
     {"-75.5790338671", "-75.558082", "-75.554301", "-75.575732", "0.020952", "0.024733", "0.003302"},
     18.015, 0, 0.0, "298.150", OK, false},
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
    // QM/QM2: the labelled total, not the QM region's energy before it
    {"fixtures/orca/orca5_qmqm2.out", "5.0.4", "QM/QM2 B3LYP/def2-SVP",
     {"-76.331495210072"}, 18.015, -1, 0.0, nullptr, OK, false},
    // a double hybrid: FINAL SINGLE POINT ENERGY is its total
    {"fixtures/orca/orca5_b2plyp_cpcm.out", "5.0.4", "B2PLYP/def2-TZVP",
     {"-76.470581266524"}, 18.015, -1, 0.0, nullptr, OK, false},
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
    {"real/xtb/hcn_bent_hess.out", "6.5.1", "GFN2-xTB",
     {"-5.501813206584", "-5.487640159984", "-5.483811162921", "-5.506986227585", "0.014173046600",
      "0.018002043663", "-0.005173021001"},
     27.026, 0, 0.0, "298.15", OK, false},
    {"real/xtb/hcn_opt_cycles.out", "6.5.1", "GFN2-xTB", {"-5.503990987603"}, 27.026, -1, 0.0, nullptr,
     Ending::Unconverged, false},
    {"real/xtb/hcn_alpb.out", "6.5.1", "GFN2-xTB", {"-5.510876266181"}, 27.026, -1, 0.0, nullptr, OK, false},
    {"real/xtb/hcn_path.out", "6.5.1", "GFN2-xTB", {}, 27.026, -1, 0.0, nullptr, OK, false},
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
    // the OCC module's DF-MP2 total, not the SCF energy before it
    {"real/psi4/h2o_dfocc_mp2.out", "1.3.2", "MP2/6-31G*", {"-76.19894716249672"}, 18.015, -1, 0.0, nullptr, OK,
     false},
    // a double hybrid: its total, not its SCF part nor the unscaled MP2 total
    {"real/psi4/h2o_b2plyp.out", "1.3.2", "B2PLYP/cc-pvdz", {"-76.3537978342786090"}, 18.015, -1, 0.0, nullptr, OK,
     false},
    // the OCC module's total of the method (MP3), not its parts, variants
    // or the SCF reference
    {"real/psi4/h2o_mp3.out", "1.3.2", "MP3/6-31G*", {"-76.20472737661598"}, 18.015, -1, 0.0, nullptr, OK, false},
    // the FNOCC module's totals, without '=': the method's (CCSD(T) for
    // FNO-CCSD(T), CEPA(0) for LCCD), not the MP3 and MP4 ones before it
    {"real/psi4/h2o_fno_ccsdt.out", "1.3.2", "FNO-CCSD(T)/6-31G*", {"-76.209716465553"}, 18.015, -1, 0.0, nullptr, OK,
     false},
    {"real/psi4/h2o_lccd.out", "1.3.2", "LCCD/6-31G*", {"-76.209640893208"}, 18.015, -1, 0.0, nullptr, OK, false},
    // a basis-set extrapolation: its CBS total, not the MP2/cc-pVTZ total
    {"real/psi4/h2o_mp2_cbs.out", "1.3.2", "MP2/CC-PV[DT]Z", {"-76.36211969"}, 18.015, -1, 0.0, nullptr, OK, false},
    // a failed optimisation caught by the script, then one that converges
    {"real/psi4/hnc_opt_retry.out", "1.3.2", "HF/6-31G*", {"-92.85532819378805"}, 27.026, -1, 0.0, nullptr, OK,
     false},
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
    // the TCE's MBPT(3) total, not its MBPT(2) part nor the SCF
    {"real/nwchem/h2o_tce_mp3.out", "7.0.2", "MP3/sto-3g", {"-75.008372529203157"}, 18.015, -1, 0.0, nullptr, OK,
     false},
    {"real/nwchem/h2o_tce_ccsdt.out", "7.0.2", "CCSD(T)/6-31G*", {"-76.207539531803803"}, 18.015, -1, 0.0, nullptr,
     OK, false},
    {"real/nwchem/hnc_optfail.out", "7.0.2", "B3LYP/6-31G*", {"-93.395904183800"}, 27.026, -1, 0.0, nullptr,
     Ending::Unconverged, false},
    // finite-difference Hessian: the molecule's energy before the
    // displaced geometries', and the thermochemistry built on it
    {"real/nwchem/h2o_mp2_numfreq.out", "7.0.2", "MP2/sto-3g",
     {"-74.998568775084", "-74.973459775084", "-74.969683775084", "-74.9910837324632", "0.025109", "0.028885",
      "0.007485042620791315"},
     18.015, 0, 0.0, "298.15", OK, false},
    // Raman: energies along each normal mode after the thermochemistry
    {"real/nwchem/h2o_raman.out", "7.0.2", "HF/sto-3g",
     {"-74.963023129097", "-74.937294129097", "-74.933518129097", "-74.95491761134393", "0.025729", "0.029505",
      "0.008105517753059947"},
     18.015, 0, 0.0, "298.15", OK, false},
    {"real/nwchem/hcn_cosmo.out", "7.0.2", "B3LYP/6-31G*", {"-93.431316880383"}, 27.026, -1, 0.0, nullptr, OK,
     false},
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

// The files refused whatever the kind unless --allow-unfinished is given,
// with what the refusal says: each read by hand (the last lines of the
// file, its job type).
const std::pair<const char*, const char*> UNFINISHED[] = {
    {"fixtures/gaussian/g09_ccsd_t_killed.log", "the file ends before"},
    {"fixtures/gaussian/g09_opt_stopped.log", "the geometry optimisation stopped without converging"},
    {"fixtures/gaussian/g16_scan.log", "a scan has no single right energy"},
    {"fixtures/gaussian/g03_win_truncated.log", "the file ends before"},
    {"fixtures/orca/orca_scf_error.out", "the run ended with"},
    {"fixtures/orca/orca6_scan.out", "a scan has no single right energy"},
    {"real/xtb/hcn_ohess_crash.out", "the file ends before"},
    {"real/xtb/hcn_scan.out", "a scan has no single right energy"},
    {"real/psi4/hnc_optfail.out", "the geometry optimisation did not converge"},
    {"real/nwchem/hnc_optfail.out", "the geometry optimisation did not converge"},
    {"real/xtb/hcn_opt_cycles.out", "the geometry optimisation did not converge"},
};

const char* unfinished_reason(const std::string& path) {
    for (const auto& [p, reason] : UNFINISHED)
        if (path == p) return reason;
    return nullptr;
}

TEST(EveryFileTable, EachUnfinishedFileIsInIt) {
    for (const auto& [path, reason] : UNFINISHED) {
        bool listed = false;
        for (const FileCase& c : FILES) listed = listed || std::string(c.path) == path;
        EXPECT_TRUE(listed) << path;
    }
}

// What is taken, through choose() as the program takes it: without
// --allow-unfinished nothing of an unfinished run or a scan (refused with
// its reason and the hint), every value of any other file; with it, every
// value the file holds, with the file's digits and the molecule's mass (0
// for a correction). A kind the file lacks is refused either way.
TEST_P(EveryFile, TakenOnlyWhenFinishedUnlessAllowed) {
    const FileCase& c = GetParam();
    const char* unfinished = unfinished_reason(c.path);
    for (std::size_t k = 0; k < collect::KIND_COUNT; ++k) {
        Kind kind = static_cast<Kind>(k);
        for (bool allow : {false, true}) {
            collect::Entry e;
            e.path = c.path;
            e.kind = kind;
            e.reading = collect::read_output_file(DIR + "/" + c.path);
            collect::choose(e, allow);
            std::string where = "kind " + std::to_string(k) + (allow ? " allowed" : "");
            if (!e.reading.path.empty()) {
                // A reaction path's last point is no structure: refused even when allowed.
                EXPECT_NE(e.failure.find("is a reaction path, not one structure"), std::string::npos) << where;
            } else if (unfinished != nullptr && !allow) {
                EXPECT_NE(e.failure.find(unfinished), std::string::npos) << where << ": " << e.failure;
                EXPECT_NE(e.failure.find("--allow-unfinished takes the last complete energy"), std::string::npos)
                    << where;
            } else if (c.values[k] == nullptr) {
                EXPECT_NE(e.failure, "") << where;
                EXPECT_EQ(e.failure.find("--allow-unfinished"), std::string::npos) << where << ": " << e.failure;
            } else {
                EXPECT_EQ(e.failure, "") << where;
                EXPECT_EQ(e.value.text, c.values[k]) << where;
                EXPECT_NEAR(e.mass, collect::is_correction(kind) ? 0.0 : c.mass, 5e-4) << where;
            }
        }
    }
}

// The variable line of the program's block, read with the converter's own
// number reader, gives the double of the digits the file printed (typed
// into the table above by hand) and the mass.
TEST_P(EveryFile, TheConverterReadsTheValueTheFilePrinted) {
    const FileCase& c = GetParam();
    for (std::size_t k = 0; k < collect::KIND_COUNT; ++k) {
        if (c.values[k] == nullptr) continue;
        Kind kind = static_cast<Kind>(k);
        std::vector<std::string> args{"--allow-unfinished", "--energy", std::string(collect::kind_word(kind)),
                                      "V=" + DIR + "/" + c.path};
        std::string out, err;
        if (!collect::read_output_file(DIR + "/" + c.path).path.empty()) {
            EXPECT_EQ(collect::run(args, out, err), 1) << "a reaction path is refused: " << c.path;
            continue;
        }
        ASSERT_EQ(collect::run(args, out, err), 0) << err;
        std::size_t start = out.find("VARIABLES\nV ");
        ASSERT_NE(start, std::string::npos) << out;
        std::string line = out.substr(start + 10, out.find('\n', start + 10) - start - 10);
        std::array<std::string, 3> words;
        ASSERT_EQ(strings::PARSE(line, " ", words), 3) << line;
        double value = 0.0, mass = -1.0;
        EXPECT_EQ(strings::VALUE_DR(words[1], value), 0) << line;
        EXPECT_EQ(strings::VALUE_DR(words[2], mass), 0) << line;
        EXPECT_EQ(value, parse(c.values[k])) << "kind " << k << ": " << line;
        EXPECT_NEAR(mass, collect::is_correction(kind) ? 0.0 : c.mass, 5e-4) << line;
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
    {"real/psi4/ts_irc.out", Kind::Gibbs, false, "a Psi4 IRC is a reaction path, not one structure"},
    {"real/psi4/hnc_optfail.out", Kind::Electronic, false, "the geometry optimisation did not converge"},
    {"real/nwchem/hnc_optfail.out", Kind::Electronic, false, "the geometry optimisation did not converge"},
    {"real/xtb/hcn_opt_cycles.out", Kind::Electronic, false, "the geometry optimisation did not converge"},
    {"real/xtb/hcn_path.out", Kind::Electronic, true, "an xtb reaction path search (--path)"},
    {"fixtures/gaussian/g16_cbsqb3.log", Kind::Electronic, false, "a CBS-QB3 job prints no electronic energy"},
    {"fixtures/gaussian/g09_g2.log", Kind::ZpeCorrection, false, "a G2 job prints its totals, not the corrections"},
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
        {"real/xtb/hcn_bent_hess.out",
         "not a stationary point (gradient norm 0.073182067075 Eh/bohr, no optimisation in this run)"},
        {"fixtures/gaussian/g16_scan_then_freq.log", "an earlier job step is a scan"},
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

// The implicit solvent model each reader names; gas phase empty, also for
// the SCRF=Check steps of a composite job in the gas phase.
TEST(Solvent, NamedByEveryReader) {
    const std::pair<const char*, const char*> cases[] = {
        {"fixtures/gaussian/g16_b2plypd3_smd.log", "SMD(water)"},
        {"fixtures/gaussian/g16_cbsqb3.log", ""},
        {"fixtures/gaussian/g16_opt_freq.log", ""},
        {"fixtures/orca/orca5_b2plyp_cpcm.out", "CPCM(water)"},
        {"fixtures/orca/orca5_opt_freq.out", ""},
        {"real/xtb/hcn_alpb.out", "ALPB(water)"},
        {"real/xtb/hcn_sp.out", ""},
        {"real/nwchem/hcn_cosmo.out", "COSMO(water)"},
        {"real/nwchem/hcn_scf.out", ""},
        {"real/psi4/hcn_mp2.out", ""},
    };
    for (const auto& [path, solvent] : cases)
        EXPECT_EQ(collect::read_output_file(DIR + "/" + path).solvent, solvent) << path;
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

// The whole text of a file of the test folder.
std::string file_text(const std::string& path) {
    std::ifstream in(DIR + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A single-point run appended to a frequency run (a restart, a second job
// written to the same log): the file's values are the last run's, and the
// earlier run's thermochemistry is not the final geometry's.
TEST(Ending, AppendedRunAfterAFrequencyRun) {
    const std::pair<const char*, const char*> cases[] = {
        {"real/xtb/hcn_ohess.out", "real/xtb/hcn_sp.out"},
        {"real/psi4/hcn_optfreq.out", "real/psi4/hcn_mp2.out"},
        {"real/nwchem/hcn_optfreq.out", "real/nwchem/hcn_scf.out"},
    };
    for (const auto& [freq, single] : cases) {
        ASSERT_TRUE(read_text(file_text(freq)).value(Kind::Gibbs)) << freq;
        collect::Reading alone = read_text(file_text(single));
        collect::Reading both = read_text(file_text(freq) + file_text(single));
        ASSERT_TRUE(both.value(Kind::Electronic)) << single;
        EXPECT_EQ(both.value(Kind::Electronic)->text, alone.value(Kind::Electronic)->text) << single;
        EXPECT_EQ(both.ending, OK) << single;
        for (Kind k : {Kind::Zpe, Kind::Gibbs, Kind::GibbsCorrection})
            EXPECT_FALSE(both.value(k)) << freq << " + " << single;
    }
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
    ASSERT_EQ(e.failure, "");
    EXPECT_EQ(e.value.text, "-749.305086117981");
    EXPECT_TRUE(e.warnings.empty());
}

// Lines of a Gaussian 09 file: a header, route, one water orientation.
std::string gaussian_head(const std::string& version, const std::string& route) {
    return " Entering Gaussian System, Link 0=g09\n Gaussian 09:  EM64L-G09Rev" + version +
           " 11-Jun-2009\n ---------\n " + route +
           "\n ---------\n"
           "                         Standard orientation:\n"
           " ---------------------------------------------------------------------\n"
           " Center     Atomic      Atomic             Coordinates (Angstroms)\n"
           " Number     Number       Type             X           Y           Z\n"
           " ---------------------------------------------------------------------\n"
           "      1          8           0        0.000000    0.000000    0.117790\n"
           "      2          1           0        0.000000    0.755453   -0.471161\n"
           "      3          1           0        0.000000   -0.755453   -0.471161\n"
           " ---------------------------------------------------------------------\n";
}

const std::string G_THERMO =
    " Zero-point correction=                           0.021159 (Hartree/Particle)\n"
    " Thermal correction to Enthalpy=                  0.024939\n"
    " Thermal correction to Gibbs Free Energy=         0.003518\n"
    " Sum of electronic and zero-point Energies=            -75.988603\n"
    " Sum of electronic and thermal Enthalpies=             -75.984823\n"
    " Sum of electronic and thermal Free Energies=          -76.006244\n";

// A file's ending is its last run's: an appended run (or a Gaussian 09 A.02
// job step, which begins with the banner and no "Proceeding" line) that
// stops early leaves the file unfinished, whatever ended before it.
TEST(Ending, TheLastRunDecides) {
    const std::string g_first = gaussian_head("A.02", "#P HF/STO-3G Opt") +
                                " SCF Done:  E(RHF) =  -74.9659011152     A.U. after    8 cycles\n"
                                " Normal termination of Gaussian 09 at Thu Oct  2 14:11:09 2014.\n";
    const std::string xtb_run = "   * xtb version 6.5.1 (unknown)\n"
                                "         :: total energy              -5.502789455544 Eh    ::\n"
                                "          | TOTAL ENERGY               -5.504066145896 Eh   |\n"
                                " * finished run on 2026/12/13 at 18:41:32.418\n";
    const std::string nw_banner = "              Northwest Computational Chemistry Package (NWChem) 7.0.2\n";
    const std::string nw_run = nw_banner + "         Total SCF energy =    -74.964328768125\n Total times  cpu: 1.0s\n";
    const struct {
        const char* what;
        std::string text;
        Ending ending;
    } cases[] = {
        {"Gaussian, one job step", g_first, OK},
        {"Gaussian A.02, second step cut off",
         g_first + gaussian_head("A.02", "#P HF/STO-3G Freq Geom=Check") +
             " SCF Done:  E(RHF) =  -74.9659011100     A.U. after    1 cycles\n",
         Ending::Truncated},
        {"Gaussian, second step after Proceeding, cut off",
         g_first + " Link1:  Proceeding to internal job step number  2.\n ---------\n #P HF/STO-3G Freq\n ---------\n",
         Ending::Truncated},
        {"xtb, one run", xtb_run, OK},
        {"xtb, an appended run cut off", xtb_run + "   * xtb version 6.5.1 (unknown)\n"
                                                   "         :: total energy              -5.4 Eh    ::\n",
         Ending::Truncated},
        {"NWChem, one run", nw_run, OK},
        {"NWChem, an appended restart cut off", nw_run + nw_banner + "         Total SCF energy =    -74.96\n",
         Ending::Truncated},
    };
    for (const auto& c : cases) EXPECT_EQ(read_text(c.text).ending, c.ending) << c.what;
}

// A last line without its line end is a line the program was still
// writing: its number may be cut ("-75.0" of "-75.0177604"), and
// --allow-unfinished takes the last complete one. A closing line is the
// last line of Psi4, NWChem and Gaussian outputs; without its line end it
// still closes the run, unless its words are cut.
TEST(Ending, LastLineWithoutItsEnd) {
    const std::string g = gaussian_head("D.01", "#P HF/STO-3G SP") +
                          " SCF Done:  E(RHF) =  -74.9659011152     A.U. after    8 cycles\n";
    const std::string psi4 = "  Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
                             "  @DF-RHF Final Energy:   -74.96590111520000\n";
    const std::string nw = "              Northwest Computational Chemistry Package (NWChem) 7.0.2\n"
                           "         Total SCF energy =    -74.965901115200\n";
    const std::string orca = "                                 * O   R   C   A *\n"
                             "FINAL SINGLE POINT ENERGY       -74.965901115200\n";
    const std::string xtb = "   * xtb version 6.5.1 (unknown)\n"
                            "          | TOTAL ENERGY               -74.965901115200 Eh   |\n";
    const struct {
        const char* what;
        std::string text;
        Ending ending;
    } cases[] = {
        {"Gaussian, an SCF energy cut", g + " SCF Done:  E(RHF) =  -75.0", Ending::Truncated},
        {"Gaussian, closing line", g + " Normal termination of Gaussian 09 at Thu Oct  2 14:11:09 2014.", OK},
        {"Gaussian, closing line cut in its words", g + " Normal termination of Gau", Ending::Truncated},
        {"Gaussian, error line", g + " Error termination via Lnk1e in /g09/l502.exe", Ending::ErrorTermination},
        {"Psi4, closing line", psi4 + "*** Psi4 exiting successfully. Buy a developer a beer!", OK},
        {"Psi4, closing line cut in its words", psi4 + "*** Psi4 exiting succ", Ending::Truncated},
        {"NWChem, closing line", nw + " Total times  cpu:        0.6s     wall:        0.7s", OK},
        {"NWChem, SCF energy cut", nw + "         Total SCF energy =    -75.0", Ending::Truncated},
        {"ORCA, closing line", orca + "                             ****ORCA TERMINATED NORMALLY****", OK},
        {"ORCA, closing line cut", orca + "                             ****ORCA TERMINATED NORM", Ending::Truncated},
        {"xtb, closing line", xtb + " * finished run on 2026/12/13 at 18:41:32.418", OK},
    };
    for (const auto& c : cases) {
        collect::Reading r = read_text(c.text);
        EXPECT_EQ(r.ending, c.ending) << c.what;
        ASSERT_TRUE(r.value(Kind::Electronic)) << c.what;
        EXPECT_EQ(r.value(Kind::Electronic)->value, -74.9659011152) << c.what;
    }
}

// Psi4 1.7 repeats its header for each finite-difference displacement; a
// displacement the reader does not recognise must not give its energy as the
// molecule's: the thermochemistry after the displacements names the
// molecule's electronic energy (E0), and a later run begun by a banner but
// cut off leaves the file unfinished.
TEST(FinalEnergy, Psi4RepeatedHeaderOfDisplacements) {
    const std::string banner = "  Psi4: An Open-Source Ab Initio Electronic Structure Package\n";
    const std::string thermo =
        "  Total E0, Electronic energy at well bottom at 0 [K]                  -76.01074629 [Eh]\n"
        "  Total ZPE, Electronic energy at 0 [K]                                -75.98755437 [Eh]\n";
    const std::string file = banner + "  @RHF Final Energy:   -76.01074628837337\n" + banner +
                             "  @RHF Final Energy:   -76.01074409838287\n" + banner +
                             "  @RHF Final Energy:   -76.01073992710019\n" + thermo +
                             "*** Psi4 exiting successfully. Buy a developer a beer!\n";
    collect::Reading r = read_text(file);
    ASSERT_TRUE(r.value(Kind::Electronic));
    EXPECT_EQ(r.value(Kind::Electronic)->text, "-76.01074629");
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_NE(r.notes[0].find("-76.01073992710019"), std::string::npos) << r.notes[0];
    EXPECT_EQ(r.ending, OK);

    // The molecule's energy last, as the thermochemistry says: no word.
    collect::Reading same = read_text(banner + "  @RHF Final Energy:   -76.01074628837337\n" + thermo +
                                      "*** Psi4 exiting successfully. Buy a developer a beer!\n");
    ASSERT_TRUE(same.value(Kind::Electronic));
    EXPECT_EQ(same.value(Kind::Electronic)->text, "-76.01074628837337");
    EXPECT_TRUE(same.notes.empty());

    const struct {
        const char* what;
        std::string text;
    } appended[] = {
        {"Psi4", file + banner + "  @RHF Final Energy:   -76.0107\n"},
        {"ORCA", "                                 * O   R   C   A *\n"
                 "FINAL SINGLE POINT ENERGY       -74.965901115200\n"
                 "                             ****ORCA TERMINATED NORMALLY****\n"
                 "                                 * O   R   C   A *\n"
                 "FINAL SINGLE POINT ENERGY       -74.9659\n"},
    };
    for (const auto& c : appended) EXPECT_EQ(read_text(c.text).ending, Ending::Truncated) << c.what << ", an appended run cut off";
}

// Energies that are not the final one's: a Gaussian "Energy=" line without
// NIter is no semi-empirical energy; a later energy makes the
// thermochemistry before it stale (Gaussian, NWChem).
TEST(FinalEnergy, LinesThatAreNotTheFinalGeometrys) {
    collect::Reading g = read_text(gaussian_head("D.01", "#P HF/STO-3G SP") +
                                   " SCF Done:  E(RHF) =  -74.9659011152     A.U. after    8 cycles\n"
                                   " Energy=   0.500000000000\n"
                                   " Normal termination of Gaussian 09 at Thu Oct  2 14:11:09 2014.\n");
    ASSERT_TRUE(g.value(Kind::Electronic));
    EXPECT_EQ(g.value(Kind::Electronic)->text, "-74.9659011152");
    EXPECT_TRUE(g.notes.empty());

    collect::Reading stale = read_text(gaussian_head("D.01", "#P HF/STO-3G Freq") +
                                       " SCF Done:  E(RHF) =  -74.9659011152     A.U. after    8 cycles\n" + G_THERMO +
                                       " SCF Done:  E(RHF) =  -74.9659011100     A.U. after    1 cycles\n"
                                       " Normal termination of Gaussian 09 at Thu Oct  2 14:11:09 2014.\n");
    EXPECT_FALSE(stale.value(Kind::Gibbs));
    EXPECT_FALSE(stale.value(Kind::ZpeCorrection));

    collect::Reading nw = read_text("              Northwest Computational Chemistry Package (NWChem) 7.0.2\n"
                                    "         Total SCF energy =    -74.964328768125\n"
                                    " Temperature                      =   298.15K\n"
                                    " Zero-Point correction to Energy  =  15.756 kcal/mol  (  0.025109 au)\n"
                                    " Thermal correction to Enthalpy   =  18.125 kcal/mol  (  0.028885 au)\n"
                                    " Total Entropy                    =   45.040 cal/mol-K\n"
                                    "         Total SCF energy =    -74.964300000000\n"
                                    " Total times  cpu: 1.0s\n");
    ASSERT_TRUE(nw.value(Kind::Electronic));
    EXPECT_EQ(nw.value(Kind::Electronic)->text, "-74.964300000000");
    EXPECT_FALSE(nw.value(Kind::Zpe));
    EXPECT_FALSE(nw.value(Kind::Gibbs));
}

// A Gaussian numerical frequency job computes energies at displaced
// geometries before its thermochemistry: the last SCF is not the one the
// sums are built on (zero-point sum less its correction), and a word says so.
TEST(FinalEnergy, GaussianLastEnergyNotTheThermochemistrys) {
    const std::string head = gaussian_head("D.01", "#P HF/STO-3G Freq=Numer");
    const std::string own = " SCF Done:  E(RHF) =  -76.0097620011     A.U. after    8 cycles\n";
    const std::string end = " Normal termination of Gaussian 09 at Thu Oct  2 14:11:09 2014.\n";
    collect::Reading plain = read_text(head + own + G_THERMO + end);
    EXPECT_TRUE(plain.notes.empty());
    collect::Reading displaced =
        read_text(head + own + " SCF Done:  E(RHF) =  -76.0097000000     A.U. after    5 cycles\n" + G_THERMO + end);
    ASSERT_EQ(displaced.notes.size(), 1u);
    EXPECT_NE(displaced.notes[0].find("-76.009762"), std::string::npos) << displaced.notes[0];

    // An excited-state job: its SCF Done is the ground state's energy.
    for (const char* route : {"#P TD(NStates=3,Root=1) B3LYP/6-31G* Opt", "#P CIS/6-31G* SP", "#P B3LYP/6-31G* TDA"}) {
        collect::Reading td = read_text(gaussian_head("D.01", route) + own + end);
        ASSERT_EQ(td.notes.size(), 1u) << route;
        EXPECT_NE(td.notes[0].find("excited states"), std::string::npos) << td.notes[0];
    }
}

// Finite differences: the molecule's energy is the one before the
// displacements or, when none is printed before them, the first
// displacement's (the undisplaced geometry); a task after them is no
// displacement.
TEST(FinalEnergy, AroundTheDisplacements) {
    std::string psi4 = file_text("real/psi4/h2o_fdfreq.out");
    std::size_t first = psi4.find("  @RHF Final Energy:   -76.01074628837337\n");
    ASSERT_NE(first, std::string::npos);
    psi4.erase(first, psi4.find('\n', first) + 1 - first);
    collect::Reading r = read_text(psi4);
    ASSERT_TRUE(r.value(Kind::Electronic));
    EXPECT_EQ(r.value(Kind::Electronic)->text, "-76.01074628837338");
    EXPECT_TRUE(r.notes.empty());

    std::string nw = file_text("real/nwchem/h2o_raman.out");
    nw.resize(nw.find(" Total times"));
    collect::Reading later = read_text(nw + "         Total SCF energy =    -74.900000000000\n Total times  cpu: 1.0s\n");
    ASSERT_TRUE(later.value(Kind::Electronic));
    EXPECT_EQ(later.value(Kind::Electronic)->text, "-74.900000000000");
}

// What a later block or step does not print is not carried over from the
// one before: a thermochemistry block after a stale one (Gaussian), an
// energy after the thermochemistry (Psi4's finite differences, ORCA), a
// gas-phase job step after a solvent one (Gaussian).
TEST(FinalEnergy, NothingCarriedOverFromAnEarlierBlock) {
    const std::string end = " Normal termination of Gaussian 09 at Thu Oct  2 14:11:09 2014.\n";
    collect::Reading partial = read_text(gaussian_head("D.01", "#P HF/STO-3G Freq") +
                                         " SCF Done:  E(RHF) =  -76.0097620011     A.U. after    8 cycles\n" + G_THERMO +
                                         " SCF Done:  E(RHF) =  -76.0100000000     A.U. after    3 cycles\n"
                                         " Zero-point correction=                           0.021000 (Hartree/Particle)\n"
                                         " Sum of electronic and zero-point Energies=            -75.989000\n" + end);
    ASSERT_TRUE(partial.value(Kind::Zpe));
    EXPECT_EQ(partial.value(Kind::Zpe)->text, "-75.989000");
    EXPECT_FALSE(partial.value(Kind::Gibbs));
    EXPECT_FALSE(partial.value(Kind::EnthalpyCorrection));

    std::string psi4 = file_text("real/psi4/h2o_fdfreq.out");
    psi4.insert(psi4.find("*** Psi4 exiting successfully"), "  @RHF Final Energy:   -76.02000000000000\n");
    collect::Reading after = read_text(psi4);
    ASSERT_TRUE(after.value(Kind::Electronic));
    EXPECT_EQ(after.value(Kind::Electronic)->text, "-76.02000000000000");
    EXPECT_FALSE(after.value(Kind::Gibbs));

    std::string orca = file_text("fixtures/orca/orca5_opt_freq.out");
    ASSERT_TRUE(read_text(orca).value(Kind::Gibbs));
    orca.insert(orca.find("                             ****ORCA TERMINATED"), "FINAL SINGLE POINT ENERGY      -382.060000000000\n");
    collect::Reading orca_later = read_text(orca);
    ASSERT_TRUE(orca_later.value(Kind::Electronic));
    EXPECT_EQ(orca_later.value(Kind::Electronic)->text, "-382.060000000000");
    EXPECT_FALSE(orca_later.value(Kind::Gibbs));

    const std::string solvated = gaussian_head("D.01", "#P B3LYP/6-31G* SCRF=(SMD,Solvent=Water) Opt") +
                                 " SCF Done:  E(RB3LYP) =  -76.4000000000     A.U. after    8 cycles\n";
    EXPECT_EQ(read_text(solvated + end).solvent, "SMD(water)");
    collect::Reading gas = read_text(
        solvated + " Link1:  Proceeding to internal job step number  2.\n ---------\n #P B3LYP/6-31G* SP Geom=Check\n ---------\n"
        " SCF Done:  E(RB3LYP) =  -76.3900000000     A.U. after    8 cycles\n" + end);
    EXPECT_EQ(gas.solvent, "");
    ASSERT_TRUE(gas.value(Kind::Electronic));
    EXPECT_EQ(gas.value(Kind::Electronic)->text, "-76.3900000000");
}

// xtb frequencies without an optimisation in the run: a warning when the
// gradient norm is above 0.002 Eh/bohr, none at or below it, none after an
// optimisation that converged (whatever its printed gradient).
TEST(FinalEnergy, XtbFrequenciesAwayFromAStationaryPoint) {
    const auto with_gradient = [](const char* path, const char* printed, const char* norm) {
        std::string text = file_text(path);
        text.replace(text.find(printed), std::string_view(printed).size(), norm);
        return read_text(text);
    };
    const struct {
        const char* path;
        const char* printed;
        const char* norm;
        bool warned;
    } cases[] = {
        {"real/xtb/hcn_bent_hess.out", "0.073182067075", "0.073182067075", true},
        {"real/xtb/hcn_bent_hess.out", "0.073182067075", "0.003000000000", true},
        {"real/xtb/hcn_bent_hess.out", "0.073182067075", "0.002000000000", false},
        {"real/xtb/hcn_ohess.out", "0.000514981489", "0.003000000000", false},
    };
    for (const auto& c : cases) {
        collect::Reading r = with_gradient(c.path, c.printed, c.norm);
        bool warned = false;
        for (const std::string& n : r.notes) warned = warned || n.find(c.norm) != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.path << " with " << c.norm;
    }
}

// Methods whose total the readers know from what the programs print but
// no program here can make: each total, or a refusal naming the method.
TEST(FinalEnergy, TotalsOfMethodsNotMadeHere) {
    collect::Reading dlpno = read_text("  Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
                                       "  @DF-RHF Final Energy:   -76.02141844515494\n"
                                       "  @Total DLPNO-CCSD(T) Energy: -76.23845632145678\n"
                                       "*** Psi4 exiting successfully. Buy a developer a beer!\n");
    ASSERT_TRUE(dlpno.value(Kind::Electronic));
    EXPECT_EQ(dlpno.value(Kind::Electronic)->text, "-76.23845632145678");

    // Psi4's PCM (not in the Debian build): named from the input.
    EXPECT_EQ(read_text("  Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
                        "  ==> Input File <==\n--------------------------------------------------------------------------\n"
                        "set pcm true\npcm = {\n   Medium {\n   SolverType = IEFPCM\n   Solvent = Water\n   }\n}\n"
                        "energy('scf')\n--------------------------------------------------------------------------\n")
                  .solvent,
              "IEFPCM(water)");
    EXPECT_EQ(read_text("  Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
                        "  ==> Input File <==\n--------------------------------------------------------------------------\n"
                        "set {\n  basis 6-31G*\n  pcm true\n}\npcm = {\n   Medium {\n   Solvent = Water\n   }\n}\n"
                        "energy('scf')\n--------------------------------------------------------------------------\n")
                  .solvent,
              "PCM(water)");

    collect::Reading nw_xtb = read_text("              Northwest Computational Chemistry Package (NWChem) 7.2.2\n"
                                        "  Total xTB energy =     -5.070544440000\n"
                                        " Total times  cpu: 1.0s\n");
    ASSERT_TRUE(nw_xtb.value(Kind::Electronic));
    EXPECT_EQ(nw_xtb.value(Kind::Electronic)->text, "-5.070544440000");
    EXPECT_EQ(nw_xtb.method, "xTB");

    // A double hybrid whose total line is missing: its SCF part is no
    // answer, also with --allow-unfinished.
    collect::Reading dh = read_text(gaussian_head("D.01", "#P B2PLYP/def2TZVP SP") +
                                    " SCF Done:  E(RB2PLYP) =  -76.3305123110     A.U. after   11 cycles\n");
    EXPECT_FALSE(dh.value(Kind::Electronic));
    EXPECT_NE(collect::refusal(dh, Kind::Electronic, true).find("the B2PLYP total"), std::string::npos);

    // Real runs cut before the method's total (and given their closing
    // line where the program prints one): neither the SCF part nor another
    // module's total stands for it, also with --allow-unfinished.
    const struct {
        const char* path;
        const char* cut_at;  // the file up to this text
        const char* tail;    // then this
        const char* refusal; // part of the refusal
    } cut_before_total[] = {
        // Psi4's double hybrid: not the MP2 module's unscaled total.
        {"real/psi4/h2o_b2plyp.out", "    @Final double-hybrid", "", "the B2PLYP total"},
        // A correlated method: its SCF reference is no answer.
        {"real/psi4/h2o_mp3.out", "\tMP3 Total Energy", "*** Psi4 exiting successfully. Buy a developer a beer!\n",
         "the MP3 total"},
        // NWChem's TCE: the SCF before it is no answer.
        {"real/nwchem/h2o_tce_mp3.out", " MBPT(2) iterations", " Total times  cpu:        0.6s     wall:        0.7s\n",
         "the TCE module"},
    };
    for (const auto& c : cut_before_total) {
        std::string text = file_text(c.path);
        ASSERT_NE(text.find(c.cut_at), std::string::npos) << c.path;
        text.resize(text.find(c.cut_at));
        collect::Reading cut = read_text(text + c.tail);
        EXPECT_FALSE(cut.value(Kind::Electronic)) << c.path;
        std::string why = collect::refusal(cut, Kind::Electronic, true);
        EXPECT_NE(why.find(c.refusal), std::string::npos) << c.path << ": " << why;
    }

    // A Gaussian correlated method whose total line is not read: its SCF
    // Done is the reference; a functional whose name begins with MP is no
    // correlated method.
    const std::string scf_done = " SCF Done:  E(RHF) =  -76.0107465155     A.U. after   10 cycles\n"
                                 " Normal termination of Gaussian 16 at Mon Dec 14 06:40:12 2026.\n";
    for (const char* route : {"#P CISD/6-31G* SP", "#P BD(T)/6-31G* SP", "#P MP5/6-31G* SP"}) {
        collect::Reading g = read_text(gaussian_head("D.01", route) + scf_done);
        EXPECT_FALSE(g.value(Kind::Electronic)) << route;
        EXPECT_NE(collect::refusal(g, Kind::Electronic, true).find("total is not in the file"), std::string::npos)
            << route;
    }
    EXPECT_TRUE(read_text(gaussian_head("D.01", "#P MPW1PW91/6-31G* SP") + scf_done).value(Kind::Electronic));

    // A Psi4 method whose own total is missing after the totals of its parts
    // (CCSD(aT) prints MP2 and CCSD first): no part stands for it.
    const std::string cc_head = "  Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
                                "  ==> Input File <==\n----------------------------------------\n"
                                "energy('ccsd(at)')\n----------------------------------------\n"
                                "  @RHF Final Energy:   -76.01048156345733\n"
                                "      * MP2 total energy                      =  -76.199029458650159\n"
                                "      * CCSD total energy                     =  -76.207823715446068\n";
    const std::string exit_line = "*** Psi4 exiting successfully. Buy a developer a beer!\n";
    collect::Reading at_missing = read_text(cc_head + exit_line);
    EXPECT_FALSE(at_missing.value(Kind::Electronic));
    EXPECT_NE(collect::refusal(at_missing, Kind::Electronic, true).find("CCSD(AT) total"), std::string::npos)
        << collect::refusal(at_missing, Kind::Electronic, true);
    collect::Reading at = read_text(cc_head + "      * CCSD(aT) total energy                  =  -76.209706869636719\n" + exit_line);
    ASSERT_TRUE(at.value(Kind::Electronic));
    EXPECT_EQ(at.value(Kind::Electronic)->text, "-76.209706869636719");

    // SAPT: the SCF energies it prints are the dimer's and the monomers'.
    collect::Reading sapt = read_text("  Psi4: An Open-Source Ab Initio Electronic Structure Package\n"
                                      "  ==> Input File <==\n----------------------------------------\n"
                                      "energy('sapt0')\n----------------------------------------\n"
                                      "  @DF-RHF Final Energy:  -152.03826380711046\n"
                                      "  @DF-RHF Final Energy:   -76.01932104000000\n"
                                      "*** Psi4 exiting successfully. Buy a developer a beer!\n");
    EXPECT_FALSE(sapt.value(Kind::Electronic));
    EXPECT_NE(collect::refusal(sapt, Kind::Electronic, true).find("SAPT0"), std::string::npos);

    // A basis-set extrapolation without its CBS row: no single basis set's
    // total stands for it.
    std::string cbs = file_text("real/psi4/h2o_mp2_cbs.out");
    cbs.resize(cbs.find("   ==> CBS <=="));
    collect::Reading cbs_cut = read_text(cbs + "*** Psi4 exiting successfully. Buy a developer a beer!\n");
    EXPECT_FALSE(cbs_cut.value(Kind::Electronic));
    EXPECT_NE(collect::refusal(cbs_cut, Kind::Electronic, true).find("basis-set extrapolation MP2/CC-PV[DT]Z"),
              std::string::npos)
        << collect::refusal(cbs_cut, Kind::Electronic, true);

    // A composite job cut off before its totals: neither its MP2 part nor
    // its HF step's thermochemistry.
    collect::Reading g4 = read_text(gaussian_head("D.01", "#P G4") +
                                    " SCF Done:  E(RHF) =  -76.0107465155     A.U. after   10 cycles\n" + G_THERMO +
                                    " E2 =    -0.2641390511D+00 EUMP2 =    -0.76317348875D+02\n");
    for (Kind k : {Kind::Electronic, Kind::Zpe, Kind::Gibbs}) {
        EXPECT_FALSE(g4.value(k));
        EXPECT_NE(collect::refusal(g4, k, true).find("G4"), std::string::npos) << collect::refusal(g4, k, true);
    }

    // An xtb run that finished without the summary box (early versions):
    // refused by name, not read from its per-SCF boxes.
    collect::Reading early = read_text("     |                           x T B                           |\n"
                                       "         :: total energy              -5.502789455544 Eh    ::\n"
                                       " * finished run on 2019/01/13 at 18:41:32.418\n");
    EXPECT_FALSE(early.value(Kind::Electronic));
    EXPECT_NE(collect::refusal(early, Kind::Electronic, true).find("prints no summary box"), std::string::npos);
}

// A stream without line ends (a device, a pipe) is read no further than the
// search for the banner allows, not to its end that never comes.
TEST(Banner, SearchEndsInsideALineWithoutEnd) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::signal(SIGPIPE, SIG_IGN);
    constexpr std::size_t LIMIT = std::size_t{64} << 20;
    std::size_t written = 0;
    std::thread writer([&] {
        std::string chunk(1 << 16, 'x');
        while (written < LIMIT) {
            ssize_t n = ::write(fds[1], chunk.data(), chunk.size());
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::string why;
    try {
        collect::read_output(fds[0]);
    } catch (const collect::ReadFailure& f) {
        why = f.reason;
    }
    ::close(fds[0]);
    writer.join();
    EXPECT_NE(why.find("before any program banner"), std::string::npos) << why;
    EXPECT_LT(written, LIMIT);
}

}  // namespace
