// The final geometry each reader keeps: atoms in file order, coordinates in
// Angstrom also where the file prints bohr. The expected coordinates are
// the file's own, or (for tables in bohr) the Angstrom values the same file
// prints elsewhere or the bohr value times 0.529177210903.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collect/collect.h"

namespace {

const std::string COLLECT = COLLECT_TEST_DIR;
const std::string PATHS = PATH_TEST_DIR;

struct GeometryCase {
    std::string path;
    std::vector<int> numbers;  // the elements in file order
    double last_z;             // z of the last atom, Angstrom
};

const GeometryCase CASES[] = {
    // Gaussian: the last Standard orientation, atom type column.
    {COLLECT + "/fixtures/gaussian/g16_opt_freq.log", {6, 6, 6, 6, 6, 6, 1, 1, 1, 1, 6, 6, 1, 1, 1, 6, 6, 1, 1, 1}, 0.0},
    // ORCA: the last CARTESIAN COORDINATES (ANGSTROEM) block.
    {COLLECT + "/fixtures/orca/orca5_opt_freq.out", {}, NAN},
    // Psi4 in bohr, the final table without a heading: its Angstrom print
    // "Final (previous) structure" says H at 1.4613737492.
    {PATHS + "/real/psi4/hnc_opt_bohr.out", {6, 7, 1}, 1.4613737492},
    // Psi4 in bohr with a nuclear-charge column (typed).
    {COLLECT + "/fixtures/psi4/psi4_zn_bohr.out", {6, 7, 1}, 1.4613737492},
    // Psi4 frequencies by finite differences of gradients: the displaced
    // geometries that follow the molecule's own (O at +-0.583912770316,
    // the geometry of its printed rotational constants) are not kept.
    {COLLECT + "/real/psi4/o2_optfreq.out", {8, 8}, 0.583912770316},
    {COLLECT + "/real/psi4/h2o_fdfreq.out", {8, 1, 1}, 0.509062300901},
    // Psi4 ending in a Z-matrix: the last Cartesian table stands for it.
    {COLLECT + "/real/psi4/ts_irc.out", {6, 7, 1}, 0.0},
    // NWChem "Output coordinates in a.u.": 2.70695783 bohr.
    {PATHS + "/real/nwchem/hnc_opt_au.out", {6, 7, 1}, 2.70695783 * 0.529177210903},
    // NWChem in Angstrom.
    {COLLECT + "/real/nwchem/ts_saddlefreq.out", {6, 7, 1}, -0.31010370},
    // xtb GFN1 (Mulliken/CM5 table) and GFN2 (covCN table), coordinates
    // from the final structure.
    {PATHS + "/real/xtb/hnc_gfn1_opt.out", {6, 7, 1}, 2.16462027754705},
};

std::vector<int> numbers(const collect::Reading& r) {
    std::vector<int> n;
    for (const collect::AtomPosition& a : r.geometry) n.push_back(a.number);
    return n;
}

TEST(Geometry, EveryProgramAndLayoutInAngstrom) {
    for (const GeometryCase& c : CASES) {
        SCOPED_TRACE(c.path);
        collect::Reading r = collect::read_output_file(c.path);
        ASSERT_FALSE(r.geometry.empty());
        EXPECT_EQ(r.geometry.size(), r.atoms.total);
        if (!c.numbers.empty()) {
            EXPECT_EQ(numbers(r), c.numbers);
        }
        if (!std::isnan(c.last_z)) {
            EXPECT_NEAR(r.geometry.back().z, c.last_z, 1e-8);
        }
    }
}

TEST(Geometry, OrcaRowsKeepTheirOrderAndAllThreeCoordinates) {
    collect::Reading r = collect::read_output_file(COLLECT + "/fixtures/orca/orca5_opt_freq.out");
    ASSERT_GE(r.geometry.size(), 2u);
    EXPECT_EQ(r.geometry[0].number, 6);
    EXPECT_NEAR(r.geometry[1].x, 0.7, 1e-9);
    EXPECT_NEAR(r.geometry[1].y, 1.212436, 1e-9);
}

TEST(Geometry, Gfn1OutputHasItsAtoms) {
    collect::Reading r = collect::read_output_file(PATHS + "/real/xtb/hnc_gfn1_opt.out");
    EXPECT_EQ(r.atoms.total, 3u);
    EXPECT_EQ(r.method, "GFN1-xTB");
    EXPECT_NEAR(collect::molecular_mass(r.atoms), 27.025, 0.001);
}

TEST(Geometry, NoneWhereTheFilePrintsNoCoordinates) {
    // An xtb single point prints its elements but no coordinates.
    collect::Reading r = collect::read_output_file(COLLECT + "/real/xtb/hcn_sp.out");
    EXPECT_EQ(r.atoms.total, 3u);
    EXPECT_TRUE(r.geometry.empty());
}

}  // namespace
