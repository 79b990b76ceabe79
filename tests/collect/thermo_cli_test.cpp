// The recomputation as a user meets it: its options and their bad values,
// the comment line that states the model, the refusals that name what a
// file lacks, the standard state of the files after --concentration, and
// the warning on printed models that differ. Values checked against hand
// calculations: 5/2 RT for an atom, RT ln(24.4654) for 1 mol/L.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "collect/collect.h"
#include "support/collect_run.h"

namespace {

namespace fs = std::filesystem;

const std::string DIR = COLLECT_TEST_DIR;
const std::string TS = DIR + "/real/psi4/ts_optfreq.out";
const std::string HCN = DIR + "/real/psi4/hcn_optfreq.out";
const std::string ARGON = DIR + "/real/xtb/ar_hess.out";
const std::string TOLUENE = DIR + "/real/xtb/toluene_ohess.out";
const std::string G16_NH3 = DIR + "/fixtures/gaussian/g16_nh3_thermo.log";
const std::string ORCA_NH3 = DIR + "/fixtures/orca/orca5_nh3_thermo.out";

constexpr double HARTREE_MOLAR = 4.3597447222071e-18 * 6.02214076e23;
constexpr double R = 1.380649e-23 * 6.02214076e23;

using collect_test::Result;
using collect_test::run;

// The value of variable `name` in a block; NaN when absent.
double value(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("\n" + name + " +(-?[0-9.]+) "))) return std::nan("");
    return std::stod(m[1]);
}

TEST(ThermoOptions, BadValuesGiveStatus2AndAMessage) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--temperature", "0", TS}, "--temperature needs a number above 0 (kelvin), not \"0\""},
        {{"--temperature", "-5", TS}, "--temperature needs a number above 0"},
        {{"--temperature", "nan", TS}, "--temperature needs a number above 0 (kelvin), not \"nan\""},
        {{"--temperature=warm", TS}, "--temperature needs a number above 0 (kelvin), not \"warm\""},
        {{"--temperature", "1e999", TS}, "--temperature needs a number above 0 (kelvin), not \"1e999\""},
        {{"--temperature", "inf", TS}, "--temperature needs a number above 0 (kelvin), not \"inf\""},
        {{"--temperature=", TS}, "--temperature needs a number above 0 (kelvin), not \"\""},
        {{"--temperature"}, "--temperature needs a value"},
        {{"--concentration", "0", TS}, "--concentration needs a number above 0 (mol/L), not \"0\""},
        {{"--concentration", "-1", TS}, "--concentration needs a number above 0"},
        {{"--concentration", "nan", TS}, "--concentration needs a number above 0 (mol/L), not \"nan\""},
        {{"--concentration", "1e999", TS}, "--concentration needs a number above 0 (mol/L), not \"1e999\""},
        {{TS, "--concentration", "1"}, "--concentration 1 applies to no file"},
        {{"--scale", "0.97", TS}, "the thermochemistry options apply to no file: every file gives its electronic energy"},
        {{"--concentration", "1", "--concentration", "2", TS}, "--concentration 1 applies to no file"},
        {{"--entropy", "qrrho", TS}, "unknown entropy model \"qrrho\" (models: rrho, grimme, truhlar)"},
        {{"--enthalpy", "grimme", TS}, "unknown enthalpy model \"grimme\" (models: rrho, head-gordon)"},
        {{"--cutoff", "0", TS}, "--cutoff needs a number above 0 (cm-1), not \"0\""},
        {{"--cutoff", "-50", TS}, "--cutoff needs a number above 0 (cm-1), not \"-50\""},
        {{"--cutoff", "nan", TS}, "--cutoff needs a number above 0 (cm-1), not \"nan\""},
        {{"--cutoff", "50", "--energy", "gibbs", TS}, "--cutoff applies only to --entropy grimme or truhlar and --enthalpy head-gordon"},
        {{"--scale", "0", TS}, "--scale needs a number above 0 and at most 2, not \"0\""},
        {{"--scale", "2.01", TS}, "--scale needs a number above 0 and at most 2, not \"2.01\""},
        {{"--scale", "inf", TS}, "--scale needs a number above 0 and at most 2, not \"inf\""},
        {{"--scale", "-0.97", TS}, "--scale needs a number above 0 and at most 2, not \"-0.97\""},
        {{"--entropy", "GRIMME", TS}, "unknown entropy model \"GRIMME\" (models: rrho, grimme, truhlar)"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(std::string("Vostrelin-collect: ") + message), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"--scale", "2", "--energy", "gibbs", TS}).status, 0);
}

// The comment line says the model in words; without recomputation, the
// model the program printed.
TEST(ThermoComment, StatesTheModel) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--energy", "gibbs", TS},
         "Gibbs energy at 298.15 K, as printed: RRHO (Psi4), 1 imaginary frequency (-1227.34 cm-1)"},
        {{"--energy", "gibbs", ORCA_NH3}, "Gibbs energy at 298.15 K, as printed: quasi-RRHO entropy, 100 cm-1 (ORCA)"},
        {{"--energy", "gibbs", TOLUENE}, "Gibbs energy at 298.15 K, as printed: quasi-RRHO entropy, 50 cm-1 (xtb)"},
        {{"--energy", "gibbs", "--recompute", TS},
         "Gibbs energy at 298.15 K, 1 atm, RRHO, recomputed from 2 frequencies, 1 imaginary frequency"},
        {{"--temperature", "353.15", "--concentration", "1", "--entropy", "grimme", "--enthalpy", "head-gordon",
          "--energy", "gibbs", TOLUENE},
         "Gibbs energy at 353.15 K, 1 mol/L, quasi-RRHO (Grimme entropy, Head-Gordon enthalpy, 100 cm-1), "
         "recomputed from 39 frequencies, no imaginary frequency"},
        {{"--entropy", "truhlar", "--cutoff", "50", "--scale", "0.97", "--energy", "enthalpy", HCN},
         "enthalpy at 298.15 K, 1 atm, quasi-RRHO (Truhlar entropy, 50 cm-1), recomputed from 4 frequencies "
         "scaled by 0.97,"},
        {{"--scale", "0.97", "--energy", "zpe", HCN}, "zero-point energy recomputed from 4 frequencies scaled by 0.97,"},
        {{"--recompute", "--energy", "enthalpy", ARGON}, "enthalpy at 298.15 K, 1 atm, RRHO, recomputed for a single atom"},
    };
    for (const auto& [args, words] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(words), std::string::npos) << words << "\n" << r.out;
    }
}

// A comment too long for its line even without the file's name (a long
// name, every option, a saddle point) ends after its last whole clause and
// says so; standard error has it in full. Before, the line stopped at 255
// bytes in the middle of a word ("1 imaginary fre").
TEST(ThermoComment, TooLongEndsOnAWholeClause) {
    Result r = run({"--temperature", "353.15", "--scale", "0.97", "--entropy", "grimme", "--enthalpy", "head-gordon",
                    "--concentration", "55.5", "--energy", "gibbs", "TRANSITION_STATE_NUMBER1=" + TS});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string line = r.out.substr(0, r.out.find('\n'));
    EXPECT_LE(line.size(), 255u);
    EXPECT_TRUE(line.ends_with("(Grimme entropy, Head-Gordon enthalpy, 100 cm-1), ... (in full on standard error)")) << line;
    EXPECT_NE(r.err.find(": its comment line is cut; in full: ! TRANSITION_STATE_NUMBER1 (CHN): " + TS +
                         ", Psi4 1.3.2, HF/6-31G*, Gibbs energy at 353.15 K, 55.5 mol/L, quasi-RRHO (Grimme entropy, "
                         "Head-Gordon enthalpy, 100 cm-1), recomputed from 2 frequencies scaled by 0.97, 1 imaginary "
                         "frequency (-1227.34 cm-1), sigma = 1 (Cs)\n"),
              std::string::npos) << r.err;
    // One that fits says nothing of the kind.
    Result short_name = run({"--recompute", "--energy", "gibbs", "A=" + TS});
    EXPECT_EQ(short_name.err.find("cut"), std::string::npos) << short_name.err;
}

// What a file lacks is a refusal that names it; a symmetry number it does
// not give is 1, and the comment line says so.
TEST(ThermoRefusal, NamesWhatTheFileLacks) {
    char pattern[] = "/tmp/vostrelin-thermo-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    std::ifstream in(G16_NH3);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    auto without = [&](const std::string& name, const std::string& cut) {
        std::string t = std::regex_replace(text, std::regex(cut), "");
        std::string path = (dir / name).string();
        std::ofstream(path) << t;
        return path;
    };
    std::string no_sigma = without("no_sigma.log", " Rotational symmetry number  3.\n");
    std::string no_spin = without("no_spin.log", " Charge =  0 Multiplicity = 1\n");
    std::string no_rot = without("no_rot.log", " Rotational (constants \\(GHZ\\):|temperatures \\(Kelvin\\))[^\n]*\n");
    std::string no_temp = without("no_temp.log", " Temperature [^\n]*\n");
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--recompute", "--energy", "gibbs", DIR + "/fixtures/gaussian/g09_g3.log"},
         "a G3 job: its totals hold a composite energy"},
        {{"--recompute", "--energy", "gibbs", DIR + "/real/xtb/ts_hess.out"},
         "cannot recompute the thermochemistry: the file prints neither rotational constants nor coordinates of "
         "the final geometry (xtb prints them only after an optimisation, as with --ohess)"},
        {{"--recompute", "--energy", "zpe", DIR + "/fixtures/gaussian/g16_opt_freq.log"},
         "cannot recompute the thermochemistry: the file prints 6 vibrational frequencies for 20 atoms, not 54"},
        {{"--recompute", "--energy", "gibbs", no_spin}, "the file does not give the multiplicity"},
        {{"--recompute", "--energy", "gibbs", no_temp}, "the file prints no temperature of its thermochemistry; give one with --temperature"},
        {{"--recompute", "--energy", "gibbs", DIR + "/real/psi4/hcn_mp2.out"}, "no frequencies of the final geometry"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << message << "\n" << r.err;
    }
    EXPECT_EQ(run({"--recompute", "--temperature", "300", "--energy", "gibbs", no_temp}).status, 0);
    // A run with deuterium (printed mass 20.04538 u for ND3) whose atoms
    // read as NH3 would take the wrong mass: refused, naming both masses.
    std::string deuterated = (dir / "nd3.log").string();
    std::ofstream(deuterated) << std::regex_replace(text, std::regex("Molecular mass:    17.02655 amu."),
                                                    "Molecular mass:    20.04538 amu.");
    Result nd3 = run({"--recompute", "--energy", "gibbs", deuterated});
    EXPECT_EQ(nd3.status, 1);
    EXPECT_NE(nd3.err.find("cannot recompute the thermochemistry: the file's molecular mass, 20.04538 u, is not the "
                           "sum of its atoms' most abundant isotopes (17.02655 u): other isotopes in its input?"),
              std::string::npos) << nd3.err;
    // Numbers the formulas cannot take never reach the block: a file's
    // temperature of 0 K, and temperatures where the terms overflow.
    std::string cold = (dir / "cold.log").string();
    std::ofstream(cold) << std::regex_replace(text, std::regex("Temperature   298.150 Kelvin"), "Temperature     0.000 Kelvin");
    const std::pair<std::vector<std::string>, const char*> unusable[] = {
        {{"--recompute", "--energy", "gibbs", cold},
         "cannot recompute the thermochemistry: the file's temperature, 0.000 K, is not above 0 K; give one with --temperature"},
        {{"--temperature", "1e300", "--energy", "gibbs", G16_NH3},
         "cannot recompute the thermochemistry: at 1e+300 K the formulas give no finite number"},
        {{"--temperature", "1e-300", "--energy", "gibbs-correction", HCN},
         "cannot recompute the thermochemistry: at 1e-300 K the formulas give no finite number"},
    };
    for (const auto& [args, message] : unusable) {
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << message << "\n" << r.out;
        EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(message), std::string::npos) << message << "\n" << r.err;
    }
    EXPECT_EQ(run({"--recompute", "--temperature", "300", "--energy", "gibbs", cold}).status, 0);
    Result sigma = run({"--recompute", "--energy", "gibbs", no_sigma});
    EXPECT_EQ(sigma.status, 0) << sigma.err;
    EXPECT_NE(sigma.out.find("symmetry number 1 (the file gives none)"), std::string::npos) << sigma.out;
    // sigma 1 instead of 3: R T ln 3 lower.
    Result three = run({"--recompute", "--energy", "gibbs", G16_NH3});
    EXPECT_NEAR(value(three.out, "G16_NH3_THERMO") - value(sigma.out, "NO_SIGMA"), R * 298.15 * std::log(3.0) / HARTREE_MOLAR, 1e-9);
    // Without rotational constants the moments come from the final
    // geometry (6 decimals: constants to 1e-6, G to 1e-9 hartree), and the
    // comment line says so.
    Result moments = run({"--recompute", "--energy", "gibbs", no_rot});
    EXPECT_EQ(moments.status, 0) << moments.err;
    EXPECT_NE(moments.out.find("recomputed from 6 frequencies and the final geometry,"), std::string::npos) << moments.out;
    EXPECT_NEAR(value(moments.out, "NO_ROT"), value(three.out, "G16_NH3_THERMO"), 1e-9);
    EXPECT_NE(value(moments.out, "NO_ROT"), value(three.out, "G16_NH3_THERMO"));
    fs::remove_all(dir);
}

// A printed thermochemistry at another pressure than 1 atm warns; a
// scale factor in xtb's setup is part of its printed model, and a
// recomputation says which scale factor it used instead.
TEST(ThermoModels, PrintedPressureAndScale) {
    char pattern[] = "/tmp/vostrelin-thermo-XXXXXX";
    fs::path dir = ::mkdtemp(pattern);
    auto edited = [&](const std::string& from, const std::string& name, const std::string& a, const std::string& b) {
        std::ifstream in(from);
        std::string text{std::istreambuf_iterator<char>(in), {}};
        std::string path = (dir / name).string();
        std::ofstream(path) << std::regex_replace(text, std::regex(a), b);
        return path;
    };
    std::string two_atm = edited(G16_NH3, "two.log", "Pressure   1.00000 Atm.", "Pressure   2.00000 Atm.");
    Result p = run({"--energy", "gibbs", two_atm});
    EXPECT_NE(p.err.find("the printed thermochemistry is at 202650 Pa, not 1 atm"), std::string::npos) << p.err;
    EXPECT_EQ(run({"--recompute", "--energy", "gibbs", two_atm}).err, "");
    // Gaussian 98 prints the rotational temperatures and the symmetry
    // number in capitals, and no constants in GHz in the thermochemistry.
    std::string g98 = edited(G16_NH3, "g98.log", " Rotational constants \\(GHZ\\):[^\n]*\n", "");
    g98 = edited(g98, "g98b.log", "Rotational temperatures \\(Kelvin\\)", "ROTATIONAL TEMPERATURES (KELVIN)");
    g98 = edited(g98, "g98c.log", "Rotational symmetry number", "ROTATIONAL SYMMETRY NUMBER");
    Result old = run({"--recompute", "--energy", "gibbs", "A=" + g98}), now = run({"--recompute", "--energy", "gibbs", "A=" + G16_NH3});
    EXPECT_EQ(old.status, 0) << old.err;
    EXPECT_NEAR(value(old.out, "A"), value(now.out, "A"), 1e-8);
    std::string ff = edited(TOLUENE, "ff.out", "scaling factor                  1.0000000", "scaling factor                  1.0300000");
    Result printed = run({"--energy", "gibbs", ff});
    EXPECT_NE(printed.out.find("as printed: quasi-RRHO entropy, 50 cm-1, frequencies scaled by 1.03 (xtb)"),
              std::string::npos) << printed.out;
    Result again = run({"--recompute", "--energy", "gibbs", ff});
    EXPECT_NE(again.err.find("the file's own thermochemistry scales the frequencies by 1.03; the recomputation "
                             "scales them by 1"), std::string::npos) << again.err;
    fs::remove_all(dir);
}

// --concentration applies to the files after it; 1 mol/L raises G by
// RT ln(RT/P x 1000 L) = 0.0030188 hartree at 298.15 K, for an atom, a
// linear molecule, a saddle point and a floppy molecule alike. At 353.15 K
// an atom's H - E is 5/2 RT.
TEST(ThermoValues, StandardStateAndTemperatureByHand) {
    const std::string files[] = {ARGON, HCN, TS, TOLUENE};
    for (const std::string& f : files) {
        Result r = run({"--energy", "gibbs", "--recompute", "A=" + f, "--concentration", "1", "B=" + f});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NEAR(value(r.out, "B") - value(r.out, "A"), 0.0030188045, 2e-10) << f;
        std::string a = r.out.substr(0, r.out.find('\n')), b = r.out.substr(a.size() + 1);
        b = b.substr(0, b.find('\n'));
        EXPECT_NE(a.find(" K, 1 atm, RRHO"), std::string::npos) << a;
        EXPECT_NE(b.find(" K, 1 mol/L, RRHO"), std::string::npos) << b;
    }
    Result hot = run({"--temperature", "353.15", "--energy", "enthalpy-correction", ARGON});
    EXPECT_NEAR(value(hot.out, "AR_HESS"), 2.5 * R * 353.15 / HARTREE_MOLAR, 1e-15) << hot.out;
}

// The floppy molecule's one mode below 100 cm-1 (toluene's methyl torsion,
// 20.92 cm-1) raised to 100 cm-1 by Truhlar's entropy: by hand, S = 27.38387
// against 14.45286 J/(mol K), so G rises by T x 12.93100 J/(mol K) =
// 0.00146844 hartree; no other mode is below 100 cm-1. A scale factor
// scales the zero-point energy by itself (linear HCN).
TEST(ThermoValues, QuasiHarmonicAndScalingByHand) {
    Result rrho = run({"--energy", "gibbs", "--recompute", "A=" + TOLUENE});
    Result truhlar = run({"--energy", "gibbs", "--entropy", "truhlar", "B=" + TOLUENE});
    EXPECT_NEAR(value(truhlar.out, "B") - value(rrho.out, "A"), 0.0014684362, 1e-10);
    Result plain = run({"--recompute", "--energy", "zpe-correction", "A=" + HCN});
    Result scaled = run({"--scale", "0.9", "--energy", "zpe-correction", "B=" + HCN});
    EXPECT_NEAR(value(scaled.out, "B"), 0.9 * value(plain.out, "A"), 1e-15);
}

// Files of one group printed with different models warn, and the warning
// suggests --recompute; recomputed, they share one model and the warning
// goes. NH3 in Gaussian's and ORCA's formats then differ only by the masses
// (isotopic against average: 4e-7 hartree in G).
TEST(ThermoModels, MixedPrintedModelsWarn) {
    Result printed = run({"--energy", "gibbs", "G=" + G16_NH3, "O=" + ORCA_NH3});
    EXPECT_NE(printed.err.find("printed with quasi-RRHO entropy, 100 cm-1 (ORCA), G with RRHO (Gaussian); "
                               "--recompute puts every file on one model"),
              std::string::npos)
        << printed.err;
    // Gaussian's and Psi4's Gibbs energies are one model, RRHO: no warning.
    Result rrho = run({"--energy", "gibbs", "G=" + G16_NH3, "P=" + DIR + "/real/psi4/nh3_optfreq.out"});
    EXPECT_EQ(rrho.err.find("--recompute"), std::string::npos) << rrho.err;
    // NWChem's RRHO leaves out the electronic entropy: one model for a
    // singlet, another for triplet O2 (R T ln 3).
    Result singlet = run({"--energy", "gibbs", "P=" + HCN, "N=" + DIR + "/real/nwchem/hcn_optfreq.out"});
    EXPECT_EQ(singlet.err.find("--recompute"), std::string::npos) << singlet.err;
    Result triplet = run({"--energy", "gibbs", "P=" + DIR + "/real/psi4/o2_optfreq.out", "N=" + DIR + "/real/nwchem/o2_optfreq.out"});
    EXPECT_NE(triplet.err.find("printed with RRHO (NWChem), P with RRHO (Psi4); --recompute puts every file on one model"),
              std::string::npos) << triplet.err;
        // Their enthalpies share RRHO: no warning.
    Result enthalpy = run({"--energy", "enthalpy", "G=" + G16_NH3, "O=" + ORCA_NH3});
    EXPECT_EQ(enthalpy.err.find("--recompute"), std::string::npos) << enthalpy.err;
    Result same = run({"--recompute", "--energy", "gibbs", "G=" + G16_NH3, "O=" + ORCA_NH3});
    EXPECT_EQ(same.err.find("--recompute"), std::string::npos) << same.err;
    EXPECT_NEAR(value(same.out, "G"), value(same.out, "O"), 1e-6);
    EXPECT_GT(std::fabs(value(same.out, "G") - value(same.out, "O")), 1e-8);
}

// ------------------------------------------------ hand calculations

namespace hand {

// The sheet's constants, typed here, not taken from the code.
constexpr double H = 6.62607015e-34, K = 1.380649e-23, NA = 6.02214076e23, C = 2.99792458e10;
constexpr double EH = 4.3597447222071e-18 * NA, U = 1.66053906660e-27, ATM = 101325.0, PI = 3.14159265358979323846;
constexpr double GAS = K * NA, BAV = 1e-44;

// What a file gives, typed from it: mass (u), rotational constants (cm-1;
// none for an atom, one if linear), symmetry number, multiplicity, every
// frequency it prints (imaginary ones negative).
struct Molecule {
    double mass;
    std::vector<double> rotational;
    int sigma, multiplicity;
    std::vector<double> frequencies;
};

struct Model {
    double t = 298.15, concentration = 0.0, cutoff = 100.0, scale = 1.0;
    const char* entropy = "rrho";
    const char* enthalpy = "rrho";
};

struct Corrections {
    double zpe, h, g;  // hartree
};

// Translation, rotation and the electronic state through their Helmholtz
// energies A = -RT ln q (translation: -RT (ln(q/N) + 1)) and S = (U - A)/T;
// each mode by the sheet's formulas, its harmonic entropy also as (E - A)/T.
Corrections compute(const Molecule& m, const Model& o) {
    const double t = o.t, rt = GAS * t;
    double n = o.concentration > 0 ? o.concentration * 1000.0 * NA : ATM / (K * t);
    double qt = std::pow(2 * PI * m.mass * U * K * t / (H * H), 1.5) / n;
    double u = 1.5 * rt, a = -rt * (std::log(qt) + 1.0);
    auto theta = [](double cm) { return H * C * cm / K; };
    if (m.rotational.size() == 1) {
        u += rt, a -= rt * std::log(t / (m.sigma * theta(m.rotational[0])));
    } else if (m.rotational.size() == 3) {
        double p = theta(m.rotational[0]) * theta(m.rotational[1]) * theta(m.rotational[2]);
        u += 1.5 * rt, a -= rt * std::log(std::sqrt(PI) / m.sigma * std::pow(t, 1.5) / std::sqrt(p));
    }
    a -= rt * std::log(m.multiplicity);
    double s = (u - a) / t, zpe = 0.0;
    auto harmonic = [&](double nu, double& e, double& s_ho) {
        double th = theta(nu), x = th / t;
        e = GAS * th * (0.5 + 1.0 / (std::exp(x) - 1.0));
        s_ho = (e - (GAS * th / 2 + rt * std::log(1.0 - std::exp(-x)))) / t;
    };
    for (double raw : m.frequencies) {
        if (raw <= 0.0) continue;  // imaginary: no vibration
        double nu = raw * o.scale, e = 0.0, s_ho = 0.0;
        harmonic(nu, e, s_ho);
        zpe += GAS * theta(nu) / 2;
        double w = 1.0 / (1.0 + std::pow(o.cutoff / nu, 4));
        std::string entropy = o.entropy;
        if (entropy == "grimme") {
            double mu = H / (8 * PI * PI * C * nu), mu_eff = mu * BAV / (mu + BAV);
            double s_fr = GAS * (0.5 + std::log(std::sqrt(8 * PI * PI * PI * mu_eff * K * t / (H * H))));
            s += w * s_ho + (1 - w) * s_fr;
        } else if (entropy == "truhlar" && nu < o.cutoff) {
            double e_cut = 0.0, s_cut = 0.0;
            harmonic(o.cutoff, e_cut, s_cut);
            s += s_cut;
        } else {
            s += s_ho;
        }
        u += std::string(o.enthalpy) == "head-gordon" ? w * e + (1 - w) * rt / 2 : e;
    }
    double h = u + rt;
    return {zpe / EH, h / EH, (h - t * s) / EH};
}

}  // namespace hand

// The recomputation end to end against hand calculations from the sheet's
// formulas with the facts typed from the files: an atom, a linear molecule,
// a transition state (its imaginary mode left out), a floppy molecule with
// a mode below 50 cm-1; the three entropies, both enthalpies, scaling,
// 353.15 K, 1 and 55.5 mol/L, the options in any order before the file.
TEST(ThermoValues, HandCalculations) {
    const double psi4_hcn = 12.0 + 14.00307400443 + 1.00782503223;
    const hand::Molecule argon{39.95, {}, 1, 1, {}};  // xtb: average masses
    const hand::Molecule hcn{psi4_hcn, {45982.29884 / 29979.2458}, 1, 1, {889.2540, 889.2540, 2438.3432, 3679.6726}};
    const hand::Molecule ts{psi4_hcn,
                            {417185.52859 / 29979.2458, 56191.27025 / 29979.2458, 49521.19504 / 29979.2458},
                            1,
                            1,
                            {-1227.3367, 2237.7002, 2860.0634}};
    const hand::Molecule toluene{7 * 12.011 + 8 * 1.008, {0.1869835, 0.08532529, 0.05923317}, 1, 1,
                                 {20.92,   198.40,  338.52,  371.23,  443.44,  504.78,  593.13,  654.68,
                                  740.04,  809.93,  878.17,  897.59,  929.33,  931.35,  988.36,  1006.99,
                                  1032.35, 1086.54, 1126.75, 1182.61, 1201.52, 1244.45, 1291.93, 1322.34,
                                  1404.66, 1439.65, 1482.28, 1486.08, 1487.95, 1593.31, 1608.71, 2993.36,
                                  3035.46, 3037.04, 3066.11, 3066.59, 3074.53, 3080.06, 3090.03}};
    struct Case {
        const char* name;
        const std::string& path;
        const hand::Molecule& molecule;
        hand::Model model;
    };
    const Case cases[] = {
        {"atom, 353.15 K, 1 mol/L", ARGON, argon, {353.15, 1.0}},
        {"atom, water's 55.5 mol/L", ARGON, argon, {298.15, 55.5}},
        {"linear, rrho", HCN, hcn, {}},
        {"linear, grimme + head-gordon, 353.15 K, 1 mol/L", HCN, hcn, {353.15, 1.0, 100.0, 1.0, "grimme", "head-gordon"}},
        {"linear, scaled by 0.97", HCN, hcn, {298.15, 0.0, 100.0, 0.97}},
        {"saddle point, rrho", TS, ts, {}},
        {"saddle point, truhlar, 1 mol/L", TS, ts, {298.15, 1.0, 100.0, 1.0, "truhlar"}},
        {"floppy, rrho", TOLUENE, toluene, {}},
        {"floppy, grimme", TOLUENE, toluene, {298.15, 0.0, 100.0, 1.0, "grimme"}},
        {"floppy, truhlar, 353.15 K", TOLUENE, toluene, {353.15, 0.0, 100.0, 1.0, "truhlar"}},
        {"floppy, head-gordon, scaled by 0.97", TOLUENE, toluene, {298.15, 0.0, 100.0, 0.97, "rrho", "head-gordon"}},
        {"floppy, all at once, cut-off 50", TOLUENE, toluene, {353.15, 1.0, 50.0, 0.97, "grimme", "head-gordon"}},
        {"floppy, 55.5 mol/L, truhlar cut-off 150", TOLUENE, toluene, {298.15, 55.5, 150.0, 1.0, "truhlar"}},
    };
    auto text = [](double x) {
        char buffer[32];
        auto res = std::to_chars(buffer, buffer + sizeof buffer, x);
        return std::string(buffer, res.ptr);
    };
    for (const Case& c : cases) {
        const hand::Model& o = c.model;
        hand::Corrections want = hand::compute(c.molecule, o);
        std::vector<std::string> args = {"--recompute"};
        if (o.t != 298.15) args.insert(args.end(), {"--temperature", text(o.t)});
        if (o.scale != 1.0) args.insert(args.end(), {"--scale", text(o.scale)});
        args.insert(args.end(), {"--entropy", o.entropy, "--enthalpy", o.enthalpy});
        if (o.cutoff != 100.0) args.insert(args.end(), {"--cutoff", text(o.cutoff)});
        if (o.concentration > 0.0) args.insert(args.end(), {"--concentration", text(o.concentration)});
        args.insert(args.end(), {"--energy", "zpe-correction", "Z=" + c.path, "--energy", "enthalpy-correction",
                                 "H=" + c.path, "--energy", "gibbs-correction", "G=" + c.path});
        Result r = run(args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_NEAR(value(r.out, "Z"), want.zpe, 1e-10) << c.name;
        EXPECT_NEAR(value(r.out, "H"), want.h, 1e-10) << c.name;
        EXPECT_NEAR(value(r.out, "G"), want.g, 1e-10) << c.name;
    }
}

}  // namespace
