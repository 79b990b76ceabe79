// The point group of a final geometry and its rotational symmetry number:
// the proper rotations that take the molecule onto itself are found by
// testing rotations about candidate axes (principal axes of inertia, the
// directions of atoms, of midpoints and of normals of pairs of like atoms);
// their number is the symmetry number, and with the improper operations
// found beside them they name the group.
#include <algorithm>
#include <array>
#include <cmath>

#include <cstdio>

#include "readers/jacobi.h"
#include "collect.h"
#include "readers/layout.h"

namespace collect {

// The readers' shared pieces (text helpers, keyword tables) by their own names.
using namespace readers;

namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

constexpr double PI = 3.14159265358979323846;
// Rotations up to this order are tried about every candidate axis.
constexpr int MAX_ORDER = 8;
// Axes closer than this (the sine of the angle between them) are one axis.
constexpr double SAME_AXIS = 1e-3;
// Two operations whose matrices differ by less than this in every element
// are one operation: distinct operations of a point group differ far more.
constexpr double SAME_MATRIX = 0.05;
// Elements with more atoms than this give no pairs of candidate axes.
constexpr std::size_t PAIRED_ATOMS = 40;
// A vector shorter than this (Angstrom) gives no direction.
constexpr double NO_DIRECTION = 1e-3;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec apply(const Mat& m, const Vec& v) { return {dot(m[0], v), dot(m[1], v), dot(m[2], v)}; }

// Rotation by angle t about the unit axis u, followed by the reflection in
// the plane normal to u when `improper`.
Mat rotation(const Vec& u, double t, bool improper) {
    double c = std::cos(t), s = std::sin(t), k = 1.0 - c;
    Mat m{{{c + u[0] * u[0] * k, u[0] * u[1] * k - u[2] * s, u[0] * u[2] * k + u[1] * s},
           {u[1] * u[0] * k + u[2] * s, c + u[1] * u[1] * k, u[1] * u[2] * k - u[0] * s},
           {u[2] * u[0] * k - u[1] * s, u[2] * u[1] * k + u[0] * s, c + u[2] * u[2] * k}}};
    if (improper) {
        // Reflection in the plane normal to u: I - 2 u u^T, applied after the rotation.
        Mat r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * u[i] * u[j];
        Mat p{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) p[i][j] = r[i][0] * m[0][j] + r[i][1] * m[1][j] + r[i][2] * m[2][j];
        return p;
    }
    return m;
}

bool same_matrix(const Mat& a, const Mat& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(a[i][j] - b[i][j]) > SAME_MATRIX) return false;
    return true;
}

// Eigenvectors of a symmetric 3x3 matrix (as rows).
Mat eigenvectors(Mat a) {
    Mat v;
    jacobi_diagonalise(a, &v);
    return {{{v[0][0], v[1][0], v[2][0]}, {v[0][1], v[1][1], v[2][1]}, {v[0][2], v[1][2], v[2][2]}}};
}

struct Atom {
    int number;
    Vec at;  // from the centre of mass
};

// True when the operation takes every atom to within `reach` of an atom of
// the same element.
bool maps_onto_itself(const std::vector<Atom>& atoms, const Mat& op, double reach) {
    for (const Atom& a : atoms) {
        Vec image = apply(op, a.at);
        bool found = false;
        for (const Atom& b : atoms) {
            if (b.number != a.number) continue;
            Vec d = sub(image, b.at);
            if (dot(d, d) <= reach * reach) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

// Adds the direction of v to the axes unless it is too short or already there.
void add_axis(std::vector<Vec>& axes, const Vec& v) {
    double n = norm(v);
    if (n < NO_DIRECTION) return;
    Vec u{v[0] / n, v[1] / n, v[2] / n};
    for (const Vec& a : axes)
        if (norm(cross(a, u)) < SAME_AXIS) return;
    axes.push_back(u);
}

void add_operation(std::vector<Mat>& ops, const Mat& m) {
    for (const Mat& o : ops)
        if (same_matrix(o, m)) return;
    ops.push_back(m);
}

// The operations found: the proper rotations (the identity first) and the
// improper ones, with the axes of the highest order among the rotations.
struct Operations {
    std::vector<Mat> proper, improper;
    int highest = 1;
    std::vector<Vec> main_axes;
    bool inversion = false;
    bool horizontal_mirror = false;  // normal along a main axis
    bool mirror = false;
};

Operations find_operations(const std::vector<Atom>& atoms, const std::vector<Vec>& axes, double reach) {
    Operations ops;
    ops.proper.push_back(rotation({0, 0, 1}, 0.0, false));
    Mat inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    ops.inversion = maps_onto_itself(atoms, inversion, reach);
    if (ops.inversion) ops.improper.push_back(inversion);
    std::vector<std::pair<int, Vec>> orders;
    for (const Vec& u : axes) {
        int best = 1;
        for (int n = 2; n <= MAX_ORDER; ++n) {
            if (!maps_onto_itself(atoms, rotation(u, 2.0 * PI / n, false), reach)) continue;
            best = n;
            for (int k = 1; k < n; ++k) add_operation(ops.proper, rotation(u, 2.0 * PI * k / n, false));
        }
        orders.push_back({best, u});
        if (maps_onto_itself(atoms, rotation(u, 0.0, true), reach)) {
            ops.mirror = true;
            add_operation(ops.improper, rotation(u, 0.0, true));
        }
        for (int n = 4; n <= 2 * MAX_ORDER; n += 2)
            if (maps_onto_itself(atoms, rotation(u, 2.0 * PI / n, true), reach))
                add_operation(ops.improper, rotation(u, 2.0 * PI / n, true));
    }
    // Products of the rotations found that the candidates missed.
    for (std::size_t i = 1; i < ops.proper.size(); ++i)
        for (std::size_t j = 1; j <= i; ++j) {
            Mat p{};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    p[r][c] = ops.proper[i][r][0] * ops.proper[j][0][c] + ops.proper[i][r][1] * ops.proper[j][1][c] +
                              ops.proper[i][r][2] * ops.proper[j][2][c];
            if (maps_onto_itself(atoms, p, reach)) add_operation(ops.proper, p);
        }
    for (const auto& [n, u] : orders) ops.highest = std::max(ops.highest, n);
    for (const auto& [n, u] : orders)
        if (n == ops.highest && n > 1) {
            ops.main_axes.push_back(u);
            if (maps_onto_itself(atoms, rotation(u, 0.0, true), reach)) ops.horizontal_mirror = true;
        }
    return ops;
}

// The group's name from its rotations and whether it has improper operations.
std::string group_name(const Operations& ops) {
    std::size_t sigma = ops.proper.size();
    std::string n = std::to_string(ops.highest);
    bool improper = !ops.improper.empty();
    if (sigma == 1) return ops.inversion ? "Ci" : ops.mirror ? "Cs" : "C1";
    if (sigma == 12 && ops.highest == 3) return ops.inversion ? "Th" : improper ? "Td" : "T";
    if (sigma == 24 && ops.highest == 4) return improper ? "Oh" : "O";
    if (sigma == 60 && ops.highest == 5) return improper ? "Ih" : "I";
    if (sigma == static_cast<std::size_t>(ops.highest))
        return ops.horizontal_mirror ? "C" + n + "h" : ops.mirror ? "C" + n + "v" : improper ? "S" + std::to_string(2 * ops.highest) : "C" + n;
    return ops.horizontal_mirror ? "D" + n + "h" : ops.mirror ? "D" + n + "d" : "D" + n;
}

}  // namespace

PointGroup point_group(const std::vector<AtomPosition>& geometry, double tolerance) {
    PointGroup g;
    if (geometry.size() <= 1) {
        g.name = "Kh";
        return g;
    }
    // Centre of mass with the most abundant isotopes (an element without
    // one weighs as its standard weight: only the centre depends on it).
    double total = 0.0;
    Vec centre{0, 0, 0};
    for (const AtomPosition& a : geometry) {
        double m = isotope_mass(a.number) > 0.0 ? isotope_mass(a.number) : atomic_weight(a.number);
        total += m;
        centre = add(centre, {m * a.x, m * a.y, m * a.z});
    }
    for (double& c : centre) c /= total;
    std::vector<Atom> atoms;
    atoms.reserve(geometry.size());
    Mat inertia{};
    for (const AtomPosition& a : geometry) {
        Atom at{a.number, sub({a.x, a.y, a.z}, centre)};
        atoms.push_back(at);
        double m = isotope_mass(a.number) > 0.0 ? isotope_mass(a.number) : atomic_weight(a.number);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inertia[i][j] += m * ((i == j ? dot(at.at, at.at) : 0.0) - at.at[i] * at.at[j]);
    }
    double reach = 2.0 * tolerance;
    // A linear molecule: every atom within the tolerance of one line.
    std::vector<Vec> axes;
    for (const Vec& u : eigenvectors(inertia)) add_axis(axes, u);
    for (const Vec& u : axes) {
        bool on_line = true;
        for (const Atom& a : atoms) on_line = on_line && norm(cross(a.at, u)) <= tolerance;
        if (!on_line) continue;
        Mat inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
        bool centre_of_symmetry = maps_onto_itself(atoms, inversion, reach);
        g.name = centre_of_symmetry ? "D*h" : "C*v";
        g.sigma = centre_of_symmetry ? 2 : 1;
        g.linear = true;
        return g;
    }
    // The candidate axes: atoms, and midpoints, differences and normals of
    // pairs of like atoms (of every element with at most PAIRED_ATOMS atoms:
    // a larger set of one element is left to the others).
    for (const Atom& a : atoms) add_axis(axes, a.at);
    std::array<std::size_t, 119> count{};
    for (const Atom& a : atoms) ++count[static_cast<std::size_t>(a.number)];
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (count[static_cast<std::size_t>(atoms[i].number)] > PAIRED_ATOMS) continue;
        for (std::size_t j = i + 1; j < atoms.size(); ++j) {
            if (atoms[j].number != atoms[i].number) continue;
            add_axis(axes, add(atoms[i].at, atoms[j].at));
            add_axis(axes, sub(atoms[i].at, atoms[j].at));
            add_axis(axes, cross(atoms[i].at, atoms[j].at));
        }
    }
    Operations ops = find_operations(atoms, axes, reach);
    g.sigma = static_cast<int>(ops.proper.size());
    g.name = group_name(ops);
    return g;
}

}  // namespace collect

namespace collect {

namespace {

bool uses_symmetry(Kind k) { return k == Kind::Gibbs || k == Kind::GibbsCorrection; }

std::string kcal_text(double hartree) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", hartree * thermo::HARTREE_MOLAR / 4184.0);
    return buf;
}

}  // namespace

void apply_symmetry(Entry& e, bool recomputing) {
    Reading& r = e.reading;
    if (r.atoms.total > 1 && r.geometry.size() == r.atoms.total) e.found_group = point_group(r.geometry);
    if (!uses_symmetry(e.kind) || r.atoms.total <= 1) return;
    if (e.symmetry_auto) {
        if (!e.found_group) {
            e.failure = "--symmetry auto: the file prints no coordinates of the final geometry to find its point group";
            return;
        }
        e.symmetry = e.found_group->sigma;
    }
    std::optional<int> program = r.thermo.symmetry;
    std::string group_words = e.found_group ? e.found_group->name : "";
    if (!e.symmetry) {
        int used = program.value_or(1);
        e.symmetry_text = program ? ", sigma = " + std::to_string(used) + (e.found_group ? " (" + group_words + ")" : "")
                                  : ", symmetry number 1 (the file gives none)" +
                                        (e.found_group ? ", point group " + group_words : "");
        if (e.found_group && e.found_group->sigma != used && r.temperature) {
            double t = r.temperature->value;
            double shift = thermo::GAS_CONSTANT * t * std::log(static_cast<double>(e.found_group->sigma) / used) /
                           thermo::HARTREE_MOLAR;
            std::string found = std::to_string(e.found_group->sigma);
            e.warnings.push_back("symmetry number " + std::to_string(used) + (program ? " used" : " (none in the file)") +
                                 ", the geometry is " + e.found_group->name + " (" + found + "): G " +
                                 kcal_text(std::fabs(shift)) + " kcal/mol " + (shift > 0 ? "lower" : "higher") +
                                 " than with " + found + " (--symmetry " + e.name + "=" + found + " or auto)");
        }
        return;
    }
    int chosen = *e.symmetry;
    e.symmetry_text = ", sigma = " + std::to_string(chosen) + " (" + (group_words.empty() ? "" : group_words + ", ") +
                      (e.symmetry_auto ? "found" : "given") + (program ? "; the file's: " + std::to_string(*program) : "") + ")";
    if (e.found_group && !e.symmetry_auto && e.found_group->sigma != chosen)
        e.warnings.push_back("--symmetry gives " + std::to_string(chosen) + ", but the final geometry is " + e.found_group->name +
                             " (symmetry number " + std::to_string(e.found_group->sigma) + ")");
    if (recomputing) return;  // the recomputation takes e.symmetry
    if (!program) {
        e.failure = "--symmetry: the file prints no symmetry number of its thermochemistry to replace; recompute it "
                    "(--recompute) instead";
        return;
    }
    if (!r.temperature) {
        e.failure = "--symmetry: the file prints no temperature of its thermochemistry";
        return;
    }
    if (chosen == *program) return;
    // Only the rotational entropy holds the symmetry number: -R ln(sigma).
    double shift = thermo::GAS_CONSTANT * r.temperature->value * std::log(static_cast<double>(chosen) / *program) /
                   thermo::HARTREE_MOLAR;
    for (Kind k : {Kind::Gibbs, Kind::GibbsCorrection}) {
        const Decimal* v = r.value(k);
        if (!v) continue;
        // The shift to as many decimals as the file prints.
        std::size_t point = v->text.find('.');
        int decimals = point == std::string::npos ? 0 : static_cast<int>(v->text.size() - point - 1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, shift);
        Decimal d;
        if (read_decimal(buf, d)) set_kind(r, k, decimal_add(*v, d));
    }
}

}  // namespace collect
