// The formulas against numbers worked out by hand from the textbook
// expressions, against tabulated standard entropies, and against the
// per-mode entropies xtb prints for a floppy molecule; the quasi-harmonic
// treatments, the standard state, scaling and the temperature as tables of
// cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "thermo/thermo.h"

namespace {

using thermo::Entropy;
using thermo::Enthalpy;
using thermo::Model;
using thermo::Molecule;

constexpr double R = thermo::GAS_CONSTANT;
constexpr double KCAL = 4184.0;                // J per kcal
constexpr double EH = thermo::HARTREE_MOLAR;   // J/mol per hartree

// RT in hartree.
double rt(double t) { return R * t / EH; }

Molecule argon() {
    Molecule m;
    m.mass = 39.948;  // average mass, as the tables use
    return m;
}

// O2 in its triplet ground state: B = 1.4377 cm-1, nu = 1580.19 cm-1.
Molecule oxygen() {
    Molecule m;
    m.mass = 31.998;
    m.rotational = {1.4377};
    m.symmetry = 2;
    m.multiplicity = 3;
    m.frequencies = {1580.19};
    return m;
}

// Tabulated standard entropies at 298.15 K and 1 bar (J/(mol K)):
// Ar 154.846, O2 205.152 (CODATA key values for thermodynamics); the ideal
// gas with a rigid rotor and a harmonic oscillator gives them to about 0.05.
TEST(Thermo, StandardEntropiesOfTheTables) {
    struct Case {
        const char* name;
        Molecule molecule;
        double entropy, tolerance;
    };
    const Case cases[] = {
        {"argon", argon(), 154.846, 0.005},
        {"oxygen", oxygen(), 205.152, 0.05},
    };
    for (const Case& c : cases) {
        Model model;
        model.pressure = 1e5;
        EXPECT_NEAR(thermo::compute(c.molecule, model).entropy, c.entropy, c.tolerance) << c.name;
    }
}

// Hand calculations of the parts: an atom has 3/2 RT of energy and H - E =
// 5/2 RT; a linear rotor RT and R (ln(T / (sigma theta)) + 1); a bent one
// 3/2 RT. Rotation of O2 at 298.15 K: theta = h c B / k = 2.068530 K,
// q = 298.15 / (2 theta) = 72.0681, S = R (ln q + 1) = 43.8805 J/(mol K).
TEST(Thermo, PartsByHand) {
    Model model;
    Molecule o2 = oxygen();
    thermo::Term rot = thermo::rotation(o2, model);
    EXPECT_NEAR(rot.energy, R * 298.15, 1e-9);
    EXPECT_NEAR(rot.entropy, 43.8805, 0.0001);
    // sigma halves q: R ln 2 less entropy.
    o2.symmetry = 1;
    EXPECT_NEAR(thermo::rotation(o2, model).entropy - rot.entropy, R * std::log(2.0), 1e-9);
    // Bent: 3/2 RT, and R (ln q + 3/2) with q = sqrt(pi) / sigma * T^1.5 / sqrt(thA thB thC);
    // water, A B C = 27.877 14.512 9.285 cm-1, sigma 2: q = 43.135, S = 43.770 J/(mol K).
    Molecule water;
    water.mass = 18.015;
    water.rotational = {27.877, 14.512, 9.285};
    water.symmetry = 2;
    thermo::Term bent = thermo::rotation(water, model);
    EXPECT_NEAR(bent.energy, 1.5 * R * 298.15, 1e-9);
    EXPECT_NEAR(bent.entropy, 43.770, 0.001);
    // An atom: no rotation; H - E = 5/2 RT at any temperature.
    for (double t : {100.0, 298.15, 353.15, 1000.0}) {
        model.temperature = t;
        EXPECT_EQ(thermo::rotation(argon(), model).entropy, 0.0);
        EXPECT_NEAR(thermo::compute(argon(), model).enthalpy, 2.5 * rt(t), 1e-15) << t;
    }
    // The electronic term: R ln 3 for the triplet, nothing without it.
    model.temperature = 298.15;
    EXPECT_NEAR(thermo::electronic(oxygen(), model).entropy, R * std::log(3.0), 1e-12);
    model.electronic_entropy = false;
    EXPECT_EQ(thermo::electronic(oxygen(), model).entropy, 0.0);
}

// The standard state: 1 mol/L raises G by RT ln(c R T / P) (0.0030188
// hartree, 1.894 kcal/mol at 298.15 K; 0.0037650 at 353.15 K, where the
// gas's molar volume is 28.979 L), changes no
// energy; water's neat 55.5 mol/L raises it by RT ln(55.5 x 24.4654).
TEST(Thermo, StandardStateByConcentration) {
    struct Case {
        double temperature, concentration, shift;
    };
    const Case cases[] = {
        {298.15, 1.0, 0.0030188045},
        {353.15, 1.0, 0.0037650201},
        {298.15, 55.5, 0.0030188045 + rt(298.15) * std::log(55.5)},
    };
    for (const Case& c : cases) {
        Model gas;
        gas.temperature = c.temperature;
        Model solution = gas;
        solution.concentration = c.concentration;
        thermo::Result a = thermo::compute(oxygen(), gas), b = thermo::compute(oxygen(), solution);
        EXPECT_NEAR(b.gibbs - a.gibbs, c.shift, 2e-8) << c.temperature << " K, " << c.concentration << " mol/L";
        EXPECT_EQ(b.enthalpy, a.enthalpy);
        EXPECT_EQ(b.zpe, a.zpe);
    }
}

// xtb prints, per mode, -T S of the oscillator and of the free rotor
// (kcal/mol): toluene's methyl torsion at 20.92 cm-1 and the ring mode at
// 198.40 cm-1, with the free rotor bounded by the mean of its principal
// moments, (90.15574 + 197.5690 + 284.5978) / 3 u A^2 (real run
// tests/collect/real/xtb/toluene_ohess.out). Its rounded constants leave
// 2e-5 kcal/mol; the fixed bound 1e-44 kg m^2 would be 9e-4 off.
TEST(Thermo, ModeEntropiesAsXtbPrintsThem) {
    const double bound = (90.15574 + 197.5690 + 284.5978) / 3.0 * thermo::ATOMIC_MASS * 1e-20;
    const double t = 298.15;
    struct Case {
        double nu, ts_ho, ts_fr, weight;
    };
    const Case cases[] = {
        {20.92, 1.95135, 1.31342, 0.0297},
        {198.40, 0.64039, 0.64812, 0.9960},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(t * thermo::oscillator(c.nu, t).entropy / KCAL, c.ts_ho, 2e-5) << c.nu;
        EXPECT_NEAR(t * thermo::free_rotor_entropy(c.nu, t, bound) / KCAL, c.ts_fr, 2e-5) << c.nu;
        EXPECT_NEAR(thermo::weight(c.nu, 50.0), c.weight, 5e-5) << c.nu;
    }
}

// NWChem prints its entropy by parts (cal/(mol K), 3 decimals) with its own
// constants: HCN (B3LYP/6-31G*, real run nwchem/hcn_optfreq.out) mass
// 27.0109 u, B = 1.474332 cm-1, sigma 1: translation 35.800, rotation
// 11.810; H2O (nwchem/h2o_optfreq.out) 34.593 and 10.519 with A B C =
// 26.270800 14.420315 9.309974 cm-1 and sigma 2. CODATA's give 35.816 and
// 11.815: the test would see a set of constants mixed up.
TEST(Thermo, NwchemPartsWithItsConstants) {
    struct Case {
        double mass;
        std::vector<double> rotational;
        int symmetry;
        double translation, rotation;
    };
    const Case cases[] = {
        {12.0 + 14.00307400443 + 1.00782503223, {1.474332}, 1, 35.800, 11.810},
        {15.99491461957 + 2 * 1.00782503223, {26.270800, 14.420315, 9.309974}, 2, 34.593, 10.519},
    };
    Model model;
    model.constants = thermo::NWCHEM_CONSTANTS;
    for (const Case& c : cases) {
        Molecule m;
        m.mass = c.mass;
        m.rotational = c.rotational;
        m.symmetry = c.symmetry;
        EXPECT_NEAR(thermo::translation(m, model).entropy / 4.184, c.translation, 0.0005) << c.mass;
        EXPECT_NEAR(thermo::rotation(m, model).entropy / 4.184, c.rotation, 0.0005) << c.mass;
    }
}

// A floppy molecule: one mode at 20 cm-1 among stiff ones. The three
// entropy treatments, the two enthalpy treatments, against the parts
// computed by hand from oscillator() and free_rotor_entropy().
TEST(Thermo, QuasiHarmonicTreatments) {
    Molecule floppy;
    floppy.mass = 92.14;
    floppy.rotational = {0.187, 0.0853, 0.0592};
    floppy.frequencies = {20.0, 100.0, 1000.0};
    const double t = 298.15;
    thermo::Term low = thermo::oscillator(20.0, t), mid = thermo::oscillator(100.0, t),
                 high = thermo::oscillator(1000.0, t);
    double w_low = 1.0 / (1.0 + std::pow(100.0 / 20.0, 4)), w_mid = 0.5;
    double w_high = 1.0 / (1.0 + std::pow(100.0 / 1000.0, 4));
    auto rotor = [t](double nu) { return thermo::free_rotor_entropy(nu, t, thermo::GRIMME_MOMENT); };
    struct Case {
        const char* name;
        Entropy entropy;
        Enthalpy enthalpy;
        double s_vib, e_vib;
    };
    const double half_rt = 0.5 * R * t;
    const Case cases[] = {
        {"rrho", Entropy::Rrho, Enthalpy::Rrho, low.entropy + mid.entropy + high.entropy,
         low.energy + mid.energy + high.energy},
        {"grimme", Entropy::Grimme, Enthalpy::Rrho,
         w_low * low.entropy + (1 - w_low) * rotor(20.0) + w_mid * mid.entropy + (1 - w_mid) * rotor(100.0) +
             w_high * high.entropy + (1 - w_high) * rotor(1000.0),
         low.energy + mid.energy + high.energy},
        {"truhlar", Entropy::Truhlar, Enthalpy::Rrho, 2 * mid.entropy + high.entropy,
         low.energy + mid.energy + high.energy},
        {"head-gordon", Entropy::Rrho, Enthalpy::HeadGordon, low.entropy + mid.entropy + high.entropy,
         w_low * low.energy + (1 - w_low) * half_rt + w_mid * mid.energy + (1 - w_mid) * half_rt +
             w_high * high.energy + (1 - w_high) * half_rt},
    };
    for (const Case& c : cases) {
        Model model;
        model.entropy = c.entropy;
        model.enthalpy = c.enthalpy;
        double zpe = 0.0;
        thermo::Term v = thermo::vibration(floppy, model, zpe);
        EXPECT_NEAR(v.entropy, c.s_vib, 1e-9) << c.name;
        EXPECT_NEAR(v.energy, c.e_vib, 1e-7) << c.name;
        // The zero-point energy is never damped: h c (20 + 100 + 1000) / 2 per molecule.
        EXPECT_NEAR(zpe, 0.5 * R * thermo::PLANCK * thermo::LIGHT_CM * 1120.0 / thermo::BOLTZMANN, 1e-9) << c.name;
    }
    // Truhlar's entropy is never above RRHO's, Grimme's is below it for a
    // low mode; far above the cut-off both are RRHO's.
    Model rrho, grimme, truhlar;
    grimme.entropy = Entropy::Grimme;
    truhlar.entropy = Entropy::Truhlar;
    double z = 0.0;
    EXPECT_LT(thermo::vibration(floppy, truhlar, z).entropy, thermo::vibration(floppy, rrho, z).entropy);
    EXPECT_LT(thermo::vibration(floppy, grimme, z).entropy, thermo::vibration(floppy, rrho, z).entropy);
    Molecule stiff = floppy;
    stiff.frequencies = {3000.0};
    EXPECT_NEAR(thermo::vibration(stiff, grimme, z).entropy, thermo::vibration(stiff, rrho, z).entropy, 1e-5);
    EXPECT_EQ(thermo::vibration(stiff, truhlar, z).entropy, thermo::vibration(stiff, rrho, z).entropy);
}

// Scaling multiplies every frequency first, and the quasi-harmonic weight
// comes from the scaled one: 0.5 x 200 cm-1 is 100 cm-1, the cut-off, so
// the weight is 1/2.
TEST(Thermo, ScaledFrequencies) {
    Molecule scaled;
    scaled.mass = 50.0;
    scaled.rotational = {1.0, 0.5, 0.3};
    scaled.frequencies = {200.0, 2400.0};
    Molecule plain = scaled;
    plain.frequencies = {100.0, 1200.0};
    for (Entropy e : {Entropy::Rrho, Entropy::Grimme, Entropy::Truhlar}) {
        for (Enthalpy h : {Enthalpy::Rrho, Enthalpy::HeadGordon}) {
            Model a, b;
            a.entropy = b.entropy = e;
            a.enthalpy = b.enthalpy = h;
            a.scale = 0.5;
            thermo::Result ra = thermo::compute(scaled, a), rb = thermo::compute(plain, b);
            EXPECT_NEAR(ra.zpe, rb.zpe, 1e-15);
            EXPECT_NEAR(ra.enthalpy, rb.enthalpy, 1e-15);
            EXPECT_NEAR(ra.gibbs, rb.gibbs, 1e-15);
        }
    }
    EXPECT_EQ(thermo::weight(100.0, 100.0), 0.5);
}

// The temperature: the oscillator's energy at 353.15 K by hand for
// 500 cm-1 (theta = 719.388 K, x = 2.03706): R theta (1/2 + 1/(e^x - 1)).
TEST(Thermo, OtherTemperature) {
    double theta = thermo::PLANCK * thermo::LIGHT_CM * 500.0 / thermo::BOLTZMANN;
    EXPECT_NEAR(theta, 719.388, 0.001);
    double x = theta / 353.15;
    thermo::Term o = thermo::oscillator(500.0, 353.15);
    EXPECT_NEAR(o.energy, R * theta * (0.5 + 1.0 / (std::exp(x) - 1.0)), 1e-9);
    EXPECT_NEAR(o.entropy, R * (x / (std::exp(x) - 1.0) - std::log(1.0 - std::exp(-x))), 1e-12);
}

// The eigenvalues of symmetric matrices built as Q diag(d) Q^T from a
// rotation Q: distinct, two equal (a symmetric top), three equal, a zero
// one (a linear molecule), and already diagonal in the wrong order.
TEST(Rotor, JacobiEigenvalues) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    // Rotation by 0.7 rad about z, then 1.1 rad about x: every element nonzero.
    double c1 = std::cos(0.7), s1 = std::sin(0.7), c2 = std::cos(1.1), s2 = std::sin(1.1);
    const Matrix q = {{{c1, -s1, 0.0}, {c2 * s1, c2 * c1, -s2}, {s2 * s1, s2 * c1, c2}}};
    auto built = [&](std::array<double, 3> d) {
        Matrix a{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) a[i][j] += q[i][k] * d[k] * q[j][k];
        return a;
    };
    const std::array<double, 3> cases[] = {
        {1.0, 2.0, 3.0}, {5.0, 5.0, 0.25}, {4.0, 4.0, 4.0}, {0.0, 11.0, 11.0}, {1e-3, 284.6, 90.2},
    };
    for (const std::array<double, 3>& d : cases) {
        std::array<double, 3> want = d;
        std::sort(want.begin(), want.end());
        std::array<double, 3> got = thermo::symmetric_eigenvalues(built(d));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12 * want[2]) << d[0] << " " << d[1] << " " << d[2];
    }
    Matrix diagonal = {{{3.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 2.0}}};
    EXPECT_EQ(thermo::symmetric_eigenvalues(diagonal), (std::array<double, 3>{1.0, 2.0, 3.0}));
}

// Moments of inertia by hand: a diatomic of masses m1, m2 at distance d has
// I = m1 m2 / (m1 + m2) d^2 about any axis through its centre of mass and 0
// along it, wherever it stands and however it is turned. Water with O at
// the origin and H at (0, +-a, b), centre of mass at z_c = 2 m_H b / M:
// I_z = 2 m_H a^2, I_y = 2 m_H (b - z_c)^2 + m_O z_c^2, I_x = I_y + I_z
// (planar). B = h / (8 pi^2 c I) = 16.857629 / I cm-1 for I in u A^2.
TEST(Rotor, MomentsAndConstantsByHand) {
    const double h = 1.00782503223, o = 15.99491461957, d = 1.2;
    // O2 shifted and tilted: I = 8 x 1.2^2.
    const double u = d / std::sqrt(3.0);
    std::array<double, 3> dimer = thermo::principal_moments({{o, 1.0, 2.0, 3.0}, {o, 1.0 + u, 2.0 + u, 3.0 + u}});
    EXPECT_NEAR(dimer[0], 0.0, 1e-12);
    EXPECT_NEAR(dimer[1], o / 2.0 * d * d, 1e-11);
    EXPECT_NEAR(dimer[2], o / 2.0 * d * d, 1e-11);
    // Water: O at the origin, H at (0, +-a, b).
    const double a = 0.7538, b = 0.5732, mass = o + 2.0 * h, zc = 2.0 * h * b / mass;
    double ia = 2.0 * h * a * a;                                             // about z
    double ib = 2.0 * h * (b - zc) * (b - zc) + o * zc * zc;                 // about y
    double ic = ia + ib;                                                     // about x, planar
    std::array<double, 3> water = thermo::principal_moments({{o, 0, 0, 0}, {h, 0, a, b}, {h, 0, -a, b}});
    std::array<double, 3> want = {ib, ia, ic};
    std::sort(want.begin(), want.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(water[i], want[i], 1e-12);
    // The constant of a moment: h / (8 pi^2 c I u A^2).
    EXPECT_NEAR(thermo::rotational_constant(1.0), 16.857629, 1e-6);
    // An atom has none, a linear molecule one, a bent one three (ascending).
    EXPECT_TRUE(thermo::rotor_constants({0.0, 0.0, 0.0}).empty());
    EXPECT_EQ(thermo::rotor_constants(dimer).size(), 1u);
    EXPECT_NEAR(thermo::rotor_constants(dimer)[0], 16.857629 / (o / 2.0 * d * d), 1e-6);
    std::vector<double> bent = thermo::rotor_constants(water);
    ASSERT_EQ(bent.size(), 3u);
    EXPECT_NEAR(bent[0], thermo::rotational_constant(want[2]), 1e-12);
    EXPECT_NEAR(bent[2], thermo::rotational_constant(want[0]), 1e-9);
}

// Where linear ends: HCN with its H moved off the axis. 0.1 pm off (a
// rounded or loosely converged linear geometry) is linear; 1 pm off (a bend
// of 0.5 degrees) is bent, and takes three constants.
TEST(Rotor, LinearOrBent) {
    const double c = 12.0, n = 14.00307400443, h = 1.00782503223;
    struct Case {
        double off;  // Angstrom
        std::size_t constants;
    };
    const Case cases[] = {{0.0, 1}, {1e-4, 1}, {1e-3, 1}, {1e-2, 3}, {0.1, 3}};
    for (const Case& k : cases) {
        std::array<double, 3> m =
            thermo::principal_moments({{h, k.off, 0.0, -1.0654}, {c, 0.0, 0.0, 0.0}, {n, 0.0, 0.0, 1.1533}});
        EXPECT_EQ(thermo::rotor_constants(m).size(), k.constants) << k.off;
    }
}

// Models and molecules the formulas cannot take.
TEST(Thermo, Problems) {
    auto model = [](auto change) {
        Model m;
        change(m);
        return thermo::model_problem(m);
    };
    EXPECT_EQ(model([](Model&) {}), "");
    EXPECT_NE(model([](Model& m) { m.temperature = 0.0; }), "");
    EXPECT_NE(model([](Model& m) { m.temperature = std::nan(""); }), "");
    EXPECT_NE(model([](Model& m) { m.concentration = -1.0; }), "");
    EXPECT_NE(model([](Model& m) { m.cutoff = 0.0; }), "");
    EXPECT_NE(model([](Model& m) { m.scale = 0.0; }), "");
    EXPECT_NE(model([](Model& m) { m.scale = 2.5; }), "");
    EXPECT_EQ(model([](Model& m) { m.scale = 2.0; }), "");
    Molecule bad = oxygen();
    EXPECT_EQ(thermo::molecule_problem(bad), "");
    bad.frequencies = {-100.0};
    EXPECT_NE(thermo::molecule_problem(bad), "");
    bad = oxygen();
    bad.rotational = {1.0, 2.0};
    EXPECT_NE(thermo::molecule_problem(bad), "");
    bad = oxygen();
    bad.mass = 0.0;
    EXPECT_NE(thermo::molecule_problem(bad), "");
}

}  // namespace
