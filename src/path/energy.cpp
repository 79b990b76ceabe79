// Units, the zero of the relative energies, and the converter's rounding.
#include <algorithm>
#include <string>

#include "path.h"
#include "textio/record.h"
#include "textio/textio.h"

namespace path {

namespace {

struct UnitName {
    std::string_view word, label;
    Unit unit;
};
constexpr UnitName UNITS[] = {
    {"kcal", "kcal/mol", Unit::Kcal},
    {"kj", "kJ/mol", Unit::Kj},
    {"ev", "eV", Unit::Ev},
    {"hartree", "hartree", Unit::Hartree},
};

// The converter's chain of conversion steps: hartree -> eV -> kcal/mol -> kJ/mol.
constexpr double EV_PER_HARTREE = 27.21;
constexpr double KCAL_PER_EV = 23.06;
constexpr double KJ_PER_KCAL = 4.184;

}  // namespace

// The match is exact and case-sensitive: "kcal" matches, "KCAL" does not. On failure, unit is left
// unchanged.
bool unit_from_word(std::string_view word, Unit& unit) {
    for (const UnitName& u : UNITS)
        if (word == u.word) return unit = u.unit, true;
    return false;
}

std::string_view unit_label(Unit unit) {
    for (const UnitName& u : UNITS)
        if (u.unit == unit) return u.label;
    // Reached only by a Unit value that is not in UNITS.
    return "";
}

double hartree_factor(Unit unit) {
    // Multiplied left to right, as the converter does: 27.21 * 23.06 is
    // 627.4626, and that times 4.184 is the converter's 2625.3035184.
    switch (unit) {
    case Unit::Hartree: return 1.0;
    case Unit::Ev: return EV_PER_HARTREE;
    case Unit::Kcal: return EV_PER_HARTREE * KCAL_PER_EV;
    case Unit::Kj: return EV_PER_HARTREE * KCAL_PER_EV * KJ_PER_KCAL;
    }
    // Reached only by an enum value outside the four cases.
    return 1.0;
}

// Reactant and product are accepted here, but zero_index refuses them. Their zero has to come from
// a minimum's own energy.
bool zero_from_word(std::string_view word, Zero& zero) {
    if (word == "ts") return zero = Zero::Ts, true;
    if (word == "start") return zero = Zero::Start, true;
    if (word == "lowest") return zero = Zero::Lowest, true;
    if (word == "reactant") return zero = Zero::Reactant, true;
    if (word == "product") return zero = Zero::Product, true;
    return false;
}

// Returns an index into p.points. A negative p.ts marks a path without a TS, which a scan is.
std::size_t zero_index(const Path& p, Zero zero) {
    switch (zero) {
    case Zero::Ts:
        if (p.ts < 0) throw PathFailure{"a scan has no TS: use --relative-to start or lowest"};
        return static_cast<std::size_t>(p.ts);
    case Zero::Start: return 0;
    case Zero::Reactant:
    case Zero::Product: throw PathFailure{"the zero at a minimum is its own energy, not a point's"};
    case Zero::Lowest: {
        // min_element returns the first of equal minima: energies -1.2, -1.5, -1.5 give index 1.
        // An empty path gives end(), which is index 0.
        auto it = std::min_element(p.points.begin(), p.points.end(),
                                   [](const Point& a, const Point& b) { return a.energy.value < b.energy.value; });
        return static_cast<std::size_t>(it - p.points.begin());
    }
    }
    return 0;
}

// For example, energy -76.4012 with zero -76.4212 gives 0.0200 hartree. In kcal that is 0.0200 *
// 627.4626 = 12.549252.
double relative_energy(const readers::Decimal& energy, const readers::Decimal& zero, Unit unit) {
    // The difference of the file's decimals, exactly, before the factor.
    return readers::decimal_subtract(energy, zero).value * hartree_factor(unit);
}

// One value per point, in point order. The point the zero came from gives 0.
std::vector<double> relative_energies(const Path& p, const readers::Decimal& zero, Unit unit) {
    std::vector<double> out;
    out.reserve(p.points.size());
    for (const Point& pt : p.points) out.push_back(relative_energy(pt.energy, zero, unit));
    return out;
}

// Decimals shown in the picture: kcal and kJ share the diagram record's ENERGY_DECIMALS.
int picture_decimals(Unit unit) {
    switch (unit) {
    case Unit::Kcal:
    case Unit::Kj: return textio::record::ENERGY_DECIMALS;
    case Unit::Ev: return 2;
    case Unit::Hartree: return 4;
    }
    return textio::record::ENERGY_DECIMALS;
}

std::string rounded(double value, bool typographic, int decimals) {
    std::string s;
    // The diagram record's energy field: its rounding.
    textio::put_fixed(s, value, 24, decimals);
    // Strips the padding of the 24-wide field. A field of only spaces stays as it is.
    std::size_t b = s.find_first_not_of(' ');
    s = s.substr(b == std::string::npos ? 0 : b);
    // Typographic output replaces the leading hyphen with U+2212, so "-3.20" becomes "−3.20".
    if (typographic && !s.empty() && s[0] == '-') s = "\u2212" + s.substr(1);
    return s;
}

}  // namespace path
