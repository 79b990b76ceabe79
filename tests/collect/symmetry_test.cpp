// Point groups and rotational symmetry numbers found from coordinates,
// against groups assigned by hand; each molecule is also tried turned to an
// arbitrary orientation and moved away from the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collect/collect.h"

namespace {

using collect::AtomPosition;

struct SymmetryCase {
    std::string molecule;
    std::vector<AtomPosition> atoms;  // Angstrom
    std::string group;
    int sigma;
};

// CH3NC along z with one hydrogen moved along x by `dx` (Angstrom).
std::vector<AtomPosition> methyl_isocyanide(double dx) {
    return {{6, 0.0, 0.0, 0.0},           {7, 0.0, 0.0, 1.42},
            {6, 0.0, 0.0, 2.59},          {1, 1.027479 + dx, 0.0, -0.363849},
            {1, -0.513740, 0.889823, -0.363849}, {1, -0.513740, -0.889823, -0.363849}};
}

const SymmetryCase CASES[] = {
    {"water", {{8, 0.0, 0.0, 0.0}, {1, 0.0, 0.756848, 0.586014}, {1, 0.0, -0.756848, 0.586014}}, "C2v", 2},
    {"ammonia",
     {{7, 0.0, 0.0, 0.0}, {1, 0.937530, 0.0, -0.381028}, {1, -0.468765, 0.811924, -0.381028},
      {1, -0.468765, -0.811924, -0.381028}},
     "C3v", 3},
    {"methane",
     {{6, 0.0, 0.0, 0.0}, {1, 0.628734, 0.628734, 0.628734}, {1, -0.628734, -0.628734, 0.628734},
      {1, -0.628734, 0.628734, -0.628734}, {1, 0.628734, -0.628734, -0.628734}},
     "Td", 12},
    {"benzene",
     {{6, 1.397000, 0.0, 0.0}, {6, 0.698500, 1.209837, 0.0}, {6, -0.698500, 1.209837, 0.0},
      {6, -1.397000, 0.0, 0.0}, {6, -0.698500, -1.209837, 0.0}, {6, 0.698500, -1.209837, 0.0},
      {1, 2.481000, 0.0, 0.0}, {1, 1.240500, 2.148609, 0.0}, {1, -1.240500, 2.148609, 0.0},
      {1, -2.481000, 0.0, 0.0}, {1, -1.240500, -2.148609, 0.0}, {1, 1.240500, -2.148609, 0.0}},
     "D6h", 12},
    {"staggered ethane",
     {{6, 0.0, 0.0, 0.768}, {6, 0.0, 0.0, -0.768}, {1, 1.022020, 0.0, 1.158271},
      {1, -0.511010, 0.885095, 1.158271}, {1, -0.511010, -0.885095, 1.158271},
      {1, 0.511010, 0.885095, -1.158271}, {1, -1.022020, 0.0, -1.158271}, {1, 0.511010, -0.885095, -1.158271}},
     "D3d", 6},
    {"HCN", {{1, 0.0, 0.0, -1.064}, {6, 0.0, 0.0, 0.0}, {7, 0.0, 0.0, 1.156}}, "C*v", 1},
    {"CO2", {{8, 0.0, 0.0, -1.16}, {6, 0.0, 0.0, 0.0}, {8, 0.0, 0.0, 1.16}}, "D*h", 2},
    {"CHFClBr",
     {{6, 0.0, 0.0, 0.0}, {1, 0.63, 0.63, 0.63}, {9, -0.78, -0.78, 0.78}, {17, -1.02, 1.02, -1.02},
      {35, 1.12, -1.12, -1.12}},
     "C1", 1},
    {"trans-HOOH-like planar C2h",
     {{8, 0.0, 0.7, 0.0}, {8, 0.0, -0.7, 0.0}, {1, 0.9, 1.0, 0.0}, {1, -0.9, -1.0, 0.0}}, "C2h", 2},
    {"CH3NC", methyl_isocyanide(0.0), "C3v", 3},
    // 0.005 Angstrom off: within the tolerance, still C3v.
    {"CH3NC, one H 0.005 A off", methyl_isocyanide(0.005), "C3v", 3},
    // 0.05 Angstrom off: only the mirror plane through that H is left.
    {"CH3NC, one H 0.05 A off", methyl_isocyanide(0.05), "Cs", 1},
};

// Turns the atoms by Euler angles and moves them by (1, -2, 3).
std::vector<AtomPosition> turned(const std::vector<AtomPosition>& atoms) {
    const double a = 0.4, b = 1.1, c = -0.7;
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
    double m[3][3] = {{ca * cc - sa * cb * sc, -ca * sc - sa * cb * cc, sa * sb},
                      {sa * cc + ca * cb * sc, -sa * sc + ca * cb * cc, -ca * sb},
                      {sb * sc, sb * cc, cb}};
    std::vector<AtomPosition> out;
    for (const AtomPosition& p : atoms) {
        double v[3] = {p.x, p.y, p.z};
        AtomPosition q{p.number, 1.0, -2.0, 3.0};
        q.x += m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2];
        q.y += m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2];
        q.z += m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2];
        out.push_back(q);
    }
    return out;
}

TEST(PointGroup, HandAssignedGroupsAndSymmetryNumbers) {
    for (const SymmetryCase& c : CASES) {
        for (bool turn : {false, true}) {
            collect::PointGroup g = collect::point_group(turn ? turned(c.atoms) : c.atoms);
            EXPECT_EQ(g.name, c.group) << c.molecule << (turn ? " (turned)" : "");
            EXPECT_EQ(g.sigma, c.sigma) << c.molecule << (turn ? " (turned)" : "");
        }
    }
}

// The real Psi4 run of CH3NC in C1: the program used symmetry number 1, but
// its final geometry is C3v within the tolerance.
TEST(PointGroup, Psi4RunInC1IsC3v) {
    collect::Reading r = collect::read_output_file(std::string(COLLECT_TEST_DIR) + "/real/psi4/ch3nc_optfreq.out");
    ASSERT_EQ(r.geometry.size(), 6u);
    ASSERT_TRUE(r.thermo.symmetry.has_value());
    EXPECT_EQ(*r.thermo.symmetry, 1);
    collect::PointGroup g = collect::point_group(r.geometry);
    EXPECT_EQ(g.name, "C3v");
    EXPECT_EQ(g.sigma, 3);
}

}  // namespace
