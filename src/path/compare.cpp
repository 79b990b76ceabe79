// Geometries compared: element order, RMSD after the best superposition,
// and the tracing verdict of a path against its minima.
#include <array>
#include <cmath>
#include <cstdio>

#include "readers/jacobi.h"
#include "path.h"

namespace path {

namespace {

using readers::AtomPosition;
using Geometry = std::vector<AtomPosition>;
using Matrix4 = std::array<std::array<double, 4>, 4>;

// The largest eigenvalue of a symmetric 4x4 matrix.
double largest_eigenvalue(Matrix4 a) {
    // The matrix arrives by value, so diagonalising it in place changes only this copy; afterwards
    // its diagonal holds the four eigenvalues, and the largest of them is taken.
    readers::jacobi_diagonalise(a);
    return std::max(std::max(a[0][0], a[1][1]), std::max(a[2][2], a[3][3]));
}

// The arithmetic mean of the atom positions. An empty geometry would divide 0 by 0 in each
// component.
std::array<double, 3> centre(const Geometry& g) {
    std::array<double, 3> c{};
    for (const AtomPosition& a : g) c[0] += a.x, c[1] += a.y, c[2] += a.z;
    for (double& v : c) v /= static_cast<double>(g.size());
    return c;
}

// Concatenates the element symbols in atom order, so an O, H, H list reads "OHH". It is used only
// in messages, to show two orders side by side.
std::string formula_order(const Geometry& g) {
    std::string s;
    for (const AtomPosition& a : g) s += std::string(readers::element_symbol(a.number));
    return s;
}

// Fixed-point text with the given number of decimals, e.g. fixed(0.12345, 3) gives "0.123".
std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

// Precondition: a and b have the same, non-zero number of atoms, paired index by index. trace
// checks this through order_difference before calling.
double rmsd(const Geometry& a, const Geometry& b) {
    // Horn's quaternion form of the best proper rotation: the RMSD follows
    // from the largest eigenvalue of a 4x4 matrix built from the
    // correlation of the centred coordinates.
    std::array<double, 3> ca = centre(a), cb = centre(b);
    // r[j][k] sums p[j]*q[k] over all atoms, the correlation of the two centred geometries. sum
    // collects the squared centred lengths of both.
    double r[3][3] = {};
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double p[3] = {a[i].x - ca[0], a[i].y - ca[1], a[i].z - ca[2]};
        double q[3] = {b[i].x - cb[0], b[i].y - cb[1], b[i].z - cb[2]};
        for (int j = 0; j < 3; ++j) {
            sum += p[j] * p[j] + q[j] * q[j];
            for (int k = 0; k < 3; ++k) r[j][k] += p[j] * q[k];
        }
    }
    // The symmetric 4x4 matrix of the quaternion form. Its diagonal sums to zero.
    Matrix4 f = {{
        {r[0][0] + r[1][1] + r[2][2], r[1][2] - r[2][1], r[2][0] - r[0][2], r[0][1] - r[1][0]},
        {r[1][2] - r[2][1], r[0][0] - r[1][1] - r[2][2], r[0][1] + r[1][0], r[2][0] + r[0][2]},
        {r[2][0] - r[0][2], r[0][1] + r[1][0], -r[0][0] + r[1][1] - r[2][2], r[1][2] + r[2][1]},
        {r[0][1] - r[1][0], r[2][0] + r[0][2], r[1][2] + r[2][1], -r[0][0] - r[1][1] + r[2][2]},
    }};
    double lambda = largest_eigenvalue(f);
    // Worked case: identical geometries give lambda equal to half of sum, so msd is 0.
    double msd = (sum - 2.0 * lambda) / static_cast<double>(a.size());
    // Rounding can leave msd a hair below zero, and sqrt of that would be NaN, so it is clamped.
    return std::sqrt(std::max(0.0, msd));
}

// An empty result means the two are comparable. Otherwise the message names only the first
// differing index. For example, path C,H,O against minimum C,O,H reports atom 2 as H on the path
// and O in the minimum.
std::string order_difference(const Geometry& a, const Geometry& b) {
    if (a.size() != b.size())
        return std::to_string(a.size()) + " atoms against " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].number != b[i].number)
            return "the atoms are in another order (" + formula_order(a) + " against " + formula_order(b) +
                   "; atom " + std::to_string(i + 1) + " is " + std::string(readers::element_symbol(a[i].number)) +
                   " on the path and " + std::string(readers::element_symbol(b[i].number)) + " in the minimum)";
    return {};
}

// Compares each chosen end of the path with every minimum, then names the pairing and sets the
// verdict.
Trace trace(const Path& p, const std::vector<Minimum>& minima, double tolerance) {
    Trace t;
    // g points into p.points, so ends must not outlive p.
    struct End {
        std::string name;
        const Geometry* g;
    };
    std::vector<End> ends;
    // An IRC contributes only the branches it has, so a one-direction run has a single end. NEB
    // and other paths take their first and last entries.
    if (p.kind == Kind::Irc) {
        auto [r, f] = end_points(p);
        if (p.reverse) ends.push_back({"reverse end", &p.points[r].geometry});
        if (p.forward) ends.push_back({"forward end", &p.points[f].geometry});
    } else if (p.kind == Kind::Neb) {
        ends.push_back({"first image", &p.points.front().geometry});
        ends.push_back({"last image", &p.points.back().geometry});
    } else {
        ends.push_back({"first point", &p.points.front().geometry});
        ends.push_back({"last point", &p.points.back().geometry});
    }
    // An end with no geometry stops the whole trace before any comparison is made.
    for (const End& e : ends)
        if (e.g->empty()) throw PathFailure{"the file prints no geometry of the path's " + e.name + ": nothing to compare"};
    // match[i][j]: end i is within the tolerance of minimum j, at distance[i][j].
    std::vector<std::vector<bool>> match(ends.size(), std::vector<bool>(minima.size(), false));
    // distance is only read where match is true; it stays 0 for pairs that were never compared.
    std::vector<std::vector<double>> distance(ends.size(), std::vector<double>(minima.size(), 0.0));
    // Set by any pair whose atoms differ. It decides the verdict only when no pair matched.
    bool incomparable = false;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = 0; j < minima.size(); ++j) {
            // rmsd stays empty unless the atoms agree.
            Comparison c{ends[i].name, minima[j].role, std::nullopt, order_difference(*ends[i].g, minima[j].geometry)};
            if (c.difference.empty()) {
                c.rmsd = rmsd(*ends[i].g, minima[j].geometry);
                // The tolerance is inclusive: an RMSD of 0.100 with a tolerance of 0.100 counts as
                // a match.
                match[i][j] = *c.rmsd <= tolerance;
                distance[i][j] = *c.rmsd;
                t.lines.push_back(ends[i].name + " - " + minima[j].role + " (" + minima[j].file + "): RMSD " +
                                  fixed(*c.rmsd, 3) + " Angstrom" + (match[i][j] ? " (match)" : ""));
            } else {
                incomparable = true;
                t.lines.push_back(ends[i].name + " - " + minima[j].role + " (" + minima[j].file +
                                  "): not compared: " + c.difference);
            }
            // Comparisons are stored end by end, each end against every minimum in order.
            t.comparisons.push_back(c);
        }
    }
    // With a single end or a single minimum, only the closest matching pair is named. For example,
    // ends at 0.05 and 0.02 from the one minimum, tolerance 0.1, name the end at 0.02. The strict
    // < keeps the earlier pair on a tie.
    if (minima.size() == 1 || ends.size() == 1) {
        // The one pair that matches closest.
        std::optional<std::pair<std::size_t, std::size_t>> best;
        for (std::size_t i = 0; i < ends.size(); ++i)
            for (std::size_t j = 0; j < minima.size(); ++j)
                if (match[i][j] && (!best || distance[i][j] < distance[best->first][best->second])) best = {i, j};
        if (best) t.named.push_back({ends[best->first].name, minima[best->second].role});
    } else {
        // Pairs the first two ends with the first two minima: straight is 0-0 and 1-1, crossed is
        // 0-1 and 1-0. When both fit, the smaller summed distance wins and a tie keeps straight.
        // With 0.02+0.03 against 0.08+0.09, crossed is cleared.
        bool straight = match[0][0] && match[1][1], crossed = match[0][1] && match[1][0];
        // Both pairings fit within a wide tolerance: the closer one.
        if (straight && crossed) (distance[0][0] + distance[1][1] <= distance[0][1] + distance[1][0] ? crossed : straight) = false;
        // Runs only if one pairing survives, naming end i with minimum i, or 1-i when crossed.
        for (std::size_t i = 0; i < 2 && (straight || crossed); ++i)
            t.named.push_back({ends[i].name, minima[straight ? i : 1 - i].role});
    }
    // A named pair gives Connects even when other pairs were not comparable.
    if (!t.named.empty()) {
        t.verdict = Verdict::Connects;
        std::string pairs;
        // Builds the pair list, e.g. "reverse end: reactant, forward end: product".
        for (const auto& [end, role] : t.named) pairs += (pairs.empty() ? "" : ", ") + end + ": " + role;
        t.lines.push_back((t.named.size() == 2 ? "the path connects the " + t.named[0].second + " and the " + t.named[1].second
                                               : "the path reaches the " + t.named[0].second) +
                          " (" + pairs + "; RMSD tolerance " + fixed(tolerance, 3) + " Angstrom)");
    } else if (incomparable) {
        t.verdict = Verdict::Incomparable;
        t.lines.push_back("the path's ends and the minima differ in their atoms or their order: not compared, not guessed");
    } else {
        t.verdict = Verdict::NotConnected;
        t.lines.push_back("the path does not connect the given minima (RMSD tolerance " + fixed(tolerance, 3) + " Angstrom)");
    }
    return t;
}

}  // namespace path
