// The printed thermochemistry as the oracle of the recomputation: every
// output file with a thermochemistry block, recomputed with its program's
// own model at its temperature and 1 atm from what the reader found
// (frequencies, rotational constants, symmetry number, multiplicity,
// masses), gives the ZPE-corrected energy, enthalpy and Gibbs energy the
// file prints. A misread frequency, constant, symmetry number or a linear
// molecule taken for a bent one shows up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "collect/collect.h"

namespace {

using collect::Kind;

const std::string DIR = COLLECT_TEST_DIR;

struct OracleCase {
    const char* path;
    double tolerance;   // hartree
    int frequencies;    // how many the recomputation uses
    int symmetry;       // rotational symmetry number read
    int multiplicity;
    std::size_t rotational;  // constants used: 0 atom, 1 linear, 3
    bool gibbs;         // the file prints a Gibbs energy
};

// NWChem's own model uses its rounded constants, so its 6 printed decimals
// are the limit; xtb's translational entropy has rounded constants of its
// own (8e-6 hartree in G), which the recomputation does not copy.
constexpr double PLAIN = 1e-5, NWCHEM = 1e-6, XTB = 2e-5;

const OracleCase CASES[] = {
    {"real/psi4/hcn_optfreq.out", PLAIN, 4, 1, 1, 1, true},      // linear
    {"real/psi4/hnc_optfreq.out", PLAIN, 4, 1, 1, 1, true},
    {"real/psi4/ts_optfreq.out", PLAIN, 2, 1, 1, 3, true},       // saddle point: the imaginary mode left out
    {"real/psi4/h2o_fdfreq.out", PLAIN, 3, 2, 1, 3, true},       // finite differences: displaced geometries ignored
    {"real/psi4/o2_optfreq.out", PLAIN, 1, 2, 3, 1, true},       // triplet, linear, sigma 2
    {"real/psi4/nh3_optfreq.out", PLAIN, 6, 3, 1, 3, true},      // sigma 3
    {"real/nwchem/hcn_optfreq.out", NWCHEM, 4, 1, 1, 1, true},
    {"real/nwchem/ts_saddlefreq.out", NWCHEM, 2, 1, 1, 3, true},
    {"real/nwchem/o2_optfreq.out", NWCHEM, 1, 2, 3, 1, true},    // no electronic entropy in NWChem's model
    {"real/nwchem/h2o_optfreq.out", NWCHEM, 3, 2, 1, 3, true},
    {"real/xtb/hcn_ohess.out", XTB, 4, 1, 1, 1, true},
    {"real/xtb/hnc_ohess.out", XTB, 4, 1, 1, 1, true},           // the infinite constant printed as -0.13E+27
    {"real/xtb/ch3br_ohess.out", XTB, 9, 3, 1, 3, true},         // average masses with bromine
    {"real/xtb/toluene_ohess.out", XTB, 39, 1, 1, 3, true},       // floppy: a methyl torsion at 21 cm-1
    {"real/xtb/ar_hess.out", XTB, 0, 1, 1, 0, true},             // an atom: its near-zero modes are no vibrations
    {"fixtures/orca/orca_neon_atom.out", PLAIN, 0, 1, 1, 0, false},  // prints G as -inf
    // Typed excerpts in the two programs' formats with the numbers of the
    // Psi4 runs nh3_optfreq and hcn_optfreq (frequencies, rotational constants, energy and
    // totals; ORCA's to its 2 decimals of frequencies and average masses,
    // which move G by 4e-7; NH3's modes are far above the cut-off, so
    // Grimme's entropy is RRHO's).
    {"fixtures/gaussian/g16_nh3_thermo.log", PLAIN, 6, 3, 1, 3, true},
    // HCN from the Psi4 run hcn_optfreq: a linear molecule's one constant
    // ("Rotational constant (GHZ):").
    {"fixtures/gaussian/g16_hcn_linear_thermo.log", PLAIN, 4, 1, 1, 1, true},
    {"fixtures/orca/orca5_nh3_thermo.out", PLAIN, 6, 3, 1, 3, true},
    // The same NH3 as a Turbomole directory: freeh's kJ/mol at 0.1 MPa
    // (2 decimals: 1.9e-6 hartree); at 1 atm G would be 1.3e-5 higher.
    {"fixtures/turbomole/nh3", 2.5e-6, 6, 3, 1, 3, true},
};

// The own model's totals of one file against its printed ones.
void check_oracle(const OracleCase& c, const collect::Reading& r, bool geometry) {
    thermo::Model model;
    EXPECT_EQ(collect::own_model(r, model), "");
    thermo::Molecule m;
    collect::MoleculeSources sources;
    EXPECT_EQ(collect::thermo_molecule(r, r.program == collect::Program::Xtb, m, sources), "");
    EXPECT_EQ(static_cast<int>(m.frequencies.size()), c.frequencies);
    EXPECT_EQ(m.symmetry, c.symmetry);
    EXPECT_FALSE(sources.assumed_symmetry);
    EXPECT_EQ(sources.rotor_from_geometry, geometry);
    EXPECT_EQ(m.multiplicity, c.multiplicity);
    EXPECT_EQ(m.rotational.size(), c.rotational);
    thermo::Result res = thermo::compute(m, model);
    double e = r.value(Kind::Electronic)->value;
    if (!r.value(Kind::Zpe) || !r.value(Kind::Enthalpy) || (c.gibbs && !r.value(Kind::Gibbs))) {
        ADD_FAILURE() << "the printed totals are not read";
        return;
    }
    EXPECT_NEAR(e + res.zpe, r.value(Kind::Zpe)->value, c.tolerance);
    EXPECT_NEAR(e + res.enthalpy, r.value(Kind::Enthalpy)->value, c.tolerance);
    if (c.gibbs) {
        EXPECT_NEAR(e + res.gibbs, r.value(Kind::Gibbs)->value, c.tolerance);
    }
}

// The printed totals again, from the file's final geometry instead of its
// printed rotational constants (files that print both; an atom has
// neither); the ORCA excerpt's constants are typed from the Psi4 run
// (isotopic masses) while its geometry gets ORCA's average masses, which
// moves G by 1e-9.
TEST(ThermoOracle, OwnModelGivesThePrintedTotals) {
    for (bool geometry : {false, true}) {
        for (const OracleCase& c : CASES) {
            if (geometry && c.rotational == 0) continue;
            SCOPED_TRACE(std::string(c.path) + (geometry ? ", constants from the geometry" : ""));
            collect::Reading r = collect::read_output_file(DIR + "/" + c.path);
            if (geometry) r.thermo.rotational.clear();
            check_oracle(c, r, geometry);
        }
    }
}

// Printed rotational constants (cm-1) against those of the final geometry
// with the program's masses. The tolerance (relative) is the printed
// digits' (Psi4's MHz: 11 digits; Gaussian's 10, from a geometry typed to
// 6 decimals: 2e-6), and where the program's conversion differs, that:
// NWChem's constants are all 8.4e-6 above, whatever the molecule (its own
// unit factors); xtb's average masses are an older table (H 1.00794, its
// HCN 27.0253799 u against 27.026), 3e-5 to 6e-5 off. Isotopic against
// average masses would be 1.7e-4 (H) to 9e-4 (C) off.
TEST(ThermoOracle, PrintedConstantsAgreeWithTheGeometry) {
    struct Case {
        const char* path;
        double tolerance;
    };
    const Case cases[] = {
        {"real/psi4/hcn_optfreq.out", 1e-8},  {"real/psi4/hnc_optfreq.out", 1e-8},
        {"real/psi4/ts_optfreq.out", 1e-8},   {"real/psi4/h2o_fdfreq.out", 1e-8},
        {"real/psi4/o2_optfreq.out", 1e-8},   {"real/psi4/nh3_optfreq.out", 1e-8},
        {"real/nwchem/hcn_optfreq.out", 1e-5}, {"real/nwchem/ts_saddlefreq.out", 1e-5},
        {"real/nwchem/o2_optfreq.out", 1e-5}, {"real/nwchem/h2o_optfreq.out", 1e-5},
        {"real/nwchem/h2o_raman.out", 1e-5},  {"real/nwchem/h2o_mp2_numfreq.out", 1e-5},
        {"real/xtb/hcn_ohess.out", 7e-5},     {"real/xtb/hnc_ohess.out", 7e-5},
        {"real/xtb/ch3br_ohess.out", 7e-5},   {"real/xtb/toluene_ohess.out", 7e-5},
        {"fixtures/gaussian/g16_nh3_thermo.log", 2e-6}, {"fixtures/gaussian/g16_hcn_linear_thermo.log", 2e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        collect::Reading r = collect::read_output_file(DIR + "/" + c.path);
        std::vector<double> printed;
        for (double b : r.thermo.rotational)
            if (b > 0.0 && b < 1e6) printed.push_back(b);  // the infinite one of a linear molecule left out
        std::sort(printed.begin(), printed.end());
        if (printed.size() == 2) printed.pop_back();
        std::vector<double> computed;
        ASSERT_EQ(collect::rotational_from_geometry(r, computed), "");
        std::sort(computed.begin(), computed.end());
        ASSERT_EQ(computed.size(), printed.size());
        for (std::size_t i = 0; i < computed.size(); ++i)
            EXPECT_NEAR(computed[i] / printed[i], 1.0, c.tolerance) << computed[i] << " " << printed[i];
    }
}

// The molecular mass each program prints with its thermochemistry, read
// (NWChem's ends in a parenthesis), and within the tolerance of the sum of
// the masses the recomputation takes: isotopic for Gaussian, Psi4 and
// NWChem, average for ORCA (2 decimals) and xtb (an older table).
TEST(ThermoOracle, PrintedMolecularMass) {
    struct Case {
        const char* path;
        double mass;
    };
    const Case cases[] = {
        {"fixtures/gaussian/g16_nh3_thermo.log", 17.02655}, {"real/psi4/hcn_optfreq.out", 27.0109},
        {"real/nwchem/hcn_optfreq.out", 27.0109},           {"fixtures/orca/orca5_nh3_thermo.out", 17.03},
        {"real/xtb/hcn_ohess.out", 27.0253799},             {"real/xtb/ch3br_ohess.out", 94.9380859},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        collect::Reading r = collect::read_output_file(DIR + "/" + c.path);
        ASSERT_TRUE(r.thermo.mass.has_value());
        EXPECT_EQ(*r.thermo.mass, c.mass);
        thermo::Molecule m;
        collect::MoleculeSources sources;
        EXPECT_EQ(collect::thermo_molecule(r, false, m, sources), "");
    }
}

}  // namespace
