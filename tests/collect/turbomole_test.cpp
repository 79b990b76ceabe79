// Turbomole: typed excerpts of its program outputs and data groups, read
// one file at a time and as a calculation's directory. Each case names the
// kind asked for and either the value (as the file prints it, or the sum
// docs/collect.md describes) or the words of the refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "collect/collect.h"

namespace {

using collect::Ending;
using collect::Kind;

const std::string DIR = std::string(COLLECT_TEST_DIR) + "/fixtures/turbomole/";

struct Case {
    const char* path;
    Kind kind;
    const char* value;    // nullptr: refused
    const char* refusal;  // part of the reason when refused
    Ending ending;
};

constexpr Ending OK = Ending::Normal;

const Case CASES[] = {
    // A normal end: jobex's last cycle, the SCF after statpt, converged.
    {"job.last", Kind::Electronic, "-76.36118837452", nullptr, OK},
    // An earlier cycle: statpt ran, no convergence line.
    {"job.3", Kind::Electronic, nullptr, "CONVERGENCY CRITERIA FULFILLED", Ending::Unconverged},
    // Unfinished: no "all done" line.
    {"ridft_cut.out", Kind::Electronic, nullptr, "no \"all done\" line", Ending::Truncated},
    // Each energy kind: an SCF box (dscf) in a directory...
    {"nh3/", Kind::Electronic, "-56.18435632197", nullptr, OK},
    // ... ricc2's Final MP2 energy before the $energy group's row...
    {"mp2/", Kind::Electronic, "-384.6609853819", nullptr, OK},
    // ... the $energy group: SCF + the MP2 correlation column ("-.776...")...
    {"mp2group/", Kind::Electronic, "-231.7332384784425", nullptr, OK},
    // ... and aoforce's own copy of it (7 decimals) when nothing else is given.
    {"nh3/aoforce.out", Kind::Electronic, "-56.1843563", nullptr, OK},
    {"nh3/aoforce.out", Kind::Zpe, "-56.1473565", nullptr, OK},
    {"nh3/aoforce.out", Kind::ZpeCorrection, "0.0369998", nullptr, OK},
    // aoforce alone has no H or G.
    {"nh3/aoforce.out", Kind::Gibbs, nullptr, "give freeh's output", OK},
    {"nh3/aoforce.out", Kind::EnthalpyCorrection, nullptr, "give freeh's output", OK},
    // After NumForce aoforce has no energy at all.
    {"aoforce_numforce.out", Kind::Electronic, nullptr, "there is no data group $energy", OK},
    {"aoforce_numforce.out", Kind::Zpe, nullptr, "there is no data group $energy", OK},
    // freeh alone: corrections only.
    {"nh3/freeh.out", Kind::Enthalpy, nullptr, "freeh prints no electronic energy", OK},
    // The directory: aoforce's ZPE on dscf's energy; freeh's kJ/mol in
    // hartree (107.11 and 49.87 / 2625.4996394799) added to it.
    {"nh3/", Kind::Zpe, "-56.14735652197", nullptr, OK},
    {"nh3/", Kind::EnthalpyCorrection, "0.040796", nullptr, OK},
    {"nh3/", Kind::Enthalpy, "-56.14356032197", nullptr, OK},
    {"nh3/", Kind::GibbsCorrection, "0.018994", nullptr, OK},
    {"nh3/", Kind::Gibbs, "-56.16536232197", nullptr, OK},
    // aoforce's SCF energy is not the SCF output's: its frequencies are of
    // another calculation.
    {"stale/", Kind::Electronic, "-56.18436632197", nullptr, OK},
    {"stale/", Kind::Zpe, nullptr, "its frequencies are of another calculation", OK},
    // A directory without Turbomole files.
    {"../other/", Kind::Electronic, nullptr, "a directory without Turbomole outputs", OK},
};

TEST(Turbomole, ValuesAndRefusals) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.path) + " " + std::string(collect::kind_word(c.kind)));
        collect::Entry e;
        e.path = DIR + c.path;
        e.kind = c.kind;
        std::string failure;
        try {
            e.reading = collect::read_output_file(e.path);
            collect::choose(e, false);
            failure = e.failure;
            EXPECT_EQ(e.reading.program, collect::Program::Turbomole);
            EXPECT_EQ(e.reading.ending, c.ending);
        } catch (const collect::ReadFailure& f) {
            failure = f.reason;
        }
        if (c.value != nullptr) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(e.value.text, c.value);
        } else {
            EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
        }
    }
}

// Geometry in bohr (coord, or an output's table) to Angstrom; frequencies
// with the translations and rotations left out; an imaginary mode's "i"
// read as a negative frequency; the version's hyphens as points; freeh's
// temperature, pressure and symmetry number.
TEST(Turbomole, WhatTheRecomputationNeeds) {
    collect::Reading r = collect::read_output_file(DIR + "nh3/");
    EXPECT_EQ(r.version, "7.8.1");
    ASSERT_EQ(r.geometry.size(), 4u);
    EXPECT_NEAR(r.geometry[3].x, 0.931495288849, 1e-9);
    EXPECT_NEAR(r.geometry[2].z, 0.806698584272, 1e-9);
    EXPECT_EQ(r.thermo.frequencies, (std::vector<double>{1211.46, 1849.81, 1849.81, 3688.20, 3820.89, 3820.89}));
    EXPECT_EQ(r.thermo.rotational.size(), 3u);
    EXPECT_EQ(r.thermo.symmetry, 3);
    EXPECT_EQ(r.thermo.multiplicity, 1);
    ASSERT_TRUE(r.thermo.pressure.has_value());
    EXPECT_EQ(*r.thermo.pressure, 1e5);
    ASSERT_TRUE(r.temperature.has_value());
    EXPECT_EQ(r.temperature->text, "298.15");
    collect::Reading ts = collect::read_output_file(DIR + "aoforce_saddle.out");
    EXPECT_EQ(ts.imaginary, 1);
    EXPECT_EQ(ts.lowest_imaginary, -113.75);
    EXPECT_EQ(ts.version, "7.5.1");
    EXPECT_EQ(ts.atoms.total, 3u);
}

// --recompute at 1 atm from the directory gives the Gibbs energy and
// enthalpy the Psi4 run these numbers come from prints (isotopic against
// average masses and 2-decimal frequencies: 6e-7 hartree), and says the
// multiplicity was assumed.
TEST(Turbomole, RecomputedAtOneAtmosphere) {
    struct {
        Kind kind;
        double psi4;
    } const cases[] = {{Kind::Gibbs, -56.16534986}, {Kind::Enthalpy, -56.14356151}};
    for (const auto& c : cases) {
        collect::Entry e;
        e.path = DIR + "nh3/";
        e.kind = c.kind;
        e.reading = collect::read_output_file(e.path);
        collect::Recompute options;
        options.on = true;
        collect::recompute(e, options, false);
        ASSERT_EQ(e.failure, "");
        collect::choose(e, false);
        EXPECT_NEAR(e.value.value, c.psi4, 1e-6);
        ASSERT_FALSE(e.warnings.empty());
        EXPECT_NE(e.warnings.front().find("multiplicity 1 assumed for 10 electrons"), std::string::npos);
    }
}

}  // namespace
