// The energetic span model, in logarithms.
//
// With b = 1/RT and g = b dG_r, the TOF of the model,
//   TOF = (k_B T/h) (e^(-g) - 1) / sum_ij e^(b (T_i - I_j - dG'_ij)),
//   dG'_ij = dG_r when TS i stands after intermediate j, else 0,
// is computed after multiplying numerator and denominator by e^g:
//   TOF = (k_B T/h) (1 - e^g) / S,  S = sum_ij e^(b (T_i - I_j) + [i before j] g),
// so that every term of S is e^(b x span of the pair) and the numerator
// is -expm1(g), exact for a reaction energy near zero. S splits by TS,
//   S = sum_i e^(b T_i) (sum_{j < i} e^(-b I_j) + e^g sum_{j > i} e^(-b I_j)),
// and by intermediate alike: prefix and suffix log-sums make it O(n).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "span.h"

namespace span {

namespace {

constexpr double NONE = -std::numeric_limits<double>::infinity();  // ln 0
// The largest energy difference in RT that the sums take: any four of
// them added stay finite.
constexpr double LARGEST_IN_RT = 1e300;

// ln(e^a + e^b), without overflow; ln 0 is -infinity.
double log_add(double a, double b) {
    if (a < b) std::swap(a, b);
    if (b == NONE) return a;
    return a + std::log1p(std::exp(b - a));
}

struct UnitName {
    std::string_view word;
    Unit unit;
};
constexpr UnitName UNIT_WORDS[] = {
    {"kcal", Unit::Kcal}, {"kcal/mol", Unit::Kcal}, {"kj", Unit::Kj},
    {"kj/mol", Unit::Kj}, {"ev", Unit::Ev},         {"hartree", Unit::Hartree},
};

struct UnitData {
    Unit unit;
    std::string_view label;
    double joules;  // per mole
};
constexpr UnitData UNITS[] = {
    {Unit::Kcal, "kcal/mol", 4184.0},
    {Unit::Kj, "kJ/mol", 1000.0},
    {Unit::Ev, "eV", ELEMENTARY_CHARGE * AVOGADRO},
    {Unit::Hartree, "hartree", HARTREE * AVOGADRO},
};

// The table row of a unit.
const UnitData& unit_data(Unit unit) {
    for (const UnitData& u : UNITS)
        if (u.unit == unit) return u;
    return UNITS[0];
}

// The log-sums of the cycle: for each state, the log of its own part of S
// (its degree of control times S).
std::vector<double> log_shares(const std::vector<double>& scaled, const std::vector<State>& states, double g) {
    const std::size_t n = states.size();
    auto is_ts = [&](std::size_t k) { return states[k].kind == Kind::TransitionState; };
    // before[k]: ln sum over the states before k of the other kind's
    // weight (e^(-b I) seen from a TS, e^(b T) seen from an intermediate).
    std::vector<double> before_i(n + 1, NONE), before_t(n + 1, NONE);
    for (std::size_t k = 0; k < n; ++k) {
        before_i[k + 1] = is_ts(k) ? before_i[k] : log_add(before_i[k], -scaled[k]);
        before_t[k + 1] = is_ts(k) ? log_add(before_t[k], scaled[k]) : before_t[k];
    }
    std::vector<double> share(n);
    double after_i = NONE, after_t = NONE;  // the same over the states after k
    for (std::size_t k = n; k-- > 0;) {
        if (is_ts(k)) {
            // TS k after intermediate j < k: span T - I; before j > k: T - I + dG_r.
            share[k] = scaled[k] + log_add(before_i[k], g + after_i);
            after_t = log_add(after_t, scaled[k]);
        } else {
            // Intermediate k before TS i > k: span T - I; after i < k: T - I + dG_r.
            share[k] = -scaled[k] + log_add(after_t, g + before_t[k]);
            after_i = log_add(after_i, -scaled[k]);
        }
    }
    return share;
}

// The state of `kind` with the largest share; the first of equals.
std::size_t largest(const std::vector<double>& share, const std::vector<State>& states, Kind kind) {
    std::size_t best = states.size();
    for (std::size_t k = 0; k < states.size(); ++k)
        if (states[k].kind == kind && (best == states.size() || share[k] > share[best])) best = k;
    return best;
}

}  // namespace

double joules_per_mole(Unit unit) { return unit_data(unit).joules; }

std::string_view unit_label(Unit unit) { return unit_data(unit).label; }

bool unit_from_word(std::string_view word, Unit& unit) {
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const UnitName& u : UNIT_WORDS)
        if (lower == u.word) return unit = u.unit, true;
    return false;
}

Problem check(const Cycle& cycle) {
    if (!std::isfinite(cycle.temperature) || !(cycle.temperature > 0)) return Problem::BadTemperature;
    if (!std::isfinite(cycle.reaction_energy)) return Problem::NotFinite;
    bool ts = false, intermediate = false;
    for (const State& s : cycle.states) {
        if (!std::isfinite(s.energy)) return Problem::NotFinite;
        (s.kind == Kind::TransitionState ? ts : intermediate) = true;
    }
    if (!ts) return Problem::NoTransitionState;
    if (!intermediate) return Problem::NoIntermediate;
    // Every term the sums add stays finite: energies from the first
    // state's and the reaction energy, in RT, within a bound far beyond
    // any chemistry.
    const double per_rt = joules_per_mole(cycle.unit) / (GAS_CONSTANT * cycle.temperature);
    auto within = [&](double energy) { return std::fabs(energy * per_rt) <= LARGEST_IN_RT; };
    if (!within(cycle.reaction_energy)) return Problem::TooLarge;
    for (const State& s : cycle.states)
        if (!within(s.energy - cycle.states.front().energy)) return Problem::TooLarge;
    return Problem::None;
}

std::string_view problem_text(Problem problem) {
    switch (problem) {
    case Problem::None: return "";
    case Problem::NoTransitionState: return "the cycle has no transition state";
    case Problem::NoIntermediate: return "the cycle has no intermediate";
    case Problem::NotFinite: return "an energy is not a finite number";
    case Problem::TooLarge: return "the energies are too far apart to be summed";
    case Problem::BadTemperature: return "the temperature is not a positive number";
    }
    return "";
}

std::vector<Unit> units_named(std::string_view line) {
    auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '(' || c == ')' || c == '[' || c == ']' || c == ',' || c == ':' || c == ';';
    };
    bool named[std::size(UNITS)] = {};
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && separator(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !separator(line[i])) ++i;
        std::string word(line.substr(start, i - start));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!word.empty() && word.back() == '.') word.pop_back();
        if (word == "hartrees" || word == "eh") word = "hartree";
        Unit unit = Unit::Kcal;
        if (unit_from_word(word, unit)) named[static_cast<std::size_t>(unit)] = true;
    }
    std::vector<Unit> units;
    for (const UnitData& u : UNITS)
        if (named[static_cast<std::size_t>(u.unit)]) units.push_back(u.unit);
    return units;
}

int decimals(std::string_view number) {
    std::size_t end = number.find_first_of("eE");
    std::size_t point = number.substr(0, end).find('.');
    int digits = point == std::string_view::npos ? 0 : static_cast<int>(std::min(end, number.size()) - point - 1);
    if (end == std::string_view::npos) return digits;
    // An exponent moves the point: 2.5e-3 is 0.0025.
    std::string_view exponent = number.substr(end + 1);
    if (!exponent.empty() && exponent[0] == '+') exponent.remove_prefix(1);
    int shift = 0;
    auto res = std::from_chars(exponent.data(), exponent.data() + exponent.size(), shift);
    if (res.ec != std::errc() || res.ptr != exponent.data() + exponent.size()) return digits;
    return std::clamp(digits - shift, 0, 400);
}

std::string fixed(double value, int digits) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    std::string s = buf;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

double log_eyring_prefactor(double temperature) { return std::log(BOLTZMANN * temperature / PLANCK); }

Result analyse(const Cycle& cycle) {
    if (Problem p = check(cycle); p != Problem::None) throw std::invalid_argument(std::string(problem_text(p)));
    const std::vector<State>& states = cycle.states;
    // Energies from the first state's, in units of RT: differences of
    // large absolute energies lose nothing more than they must.
    const double per_rt = joules_per_mole(cycle.unit) / (GAS_CONSTANT * cycle.temperature);
    std::vector<double> scaled(states.size());
    for (std::size_t k = 0; k < states.size(); ++k) scaled[k] = (states[k].energy - states[0].energy) * per_rt;
    const double g = cycle.reaction_energy * per_rt;

    std::vector<double> share = log_shares(scaled, states, g);
    Result r;
    r.log_sum = NONE;
    for (std::size_t k = 0; k < states.size(); ++k)
        if (states[k].kind == Kind::TransitionState) r.log_sum = log_add(r.log_sum, share[k]);
    r.control.resize(states.size());
    // A share is at most the whole sum; rounding may put it a hair above.
    for (std::size_t k = 0; k < states.size(); ++k) r.control[k] = std::min(1.0, std::exp(share[k] - r.log_sum));

    r.tdts = largest(share, states, Kind::TransitionState);
    r.tdi = largest(share, states, Kind::Intermediate);
    r.tdts_before_tdi = r.tdts < r.tdi;
    r.span = states[r.tdts].energy - states[r.tdi].energy + (r.tdts_before_tdi ? cycle.reaction_energy : 0.0);

    r.tof_positive = g < 0;
    if (r.tof_positive) {
        double prefactor = log_eyring_prefactor(cycle.temperature);
        r.log_tof = prefactor + std::log(-std::expm1(g)) - r.log_sum;
        r.log_span_tof = prefactor - r.span * per_rt;
    }
    return r;
}

std::string scientific(double log_value, int digits) {
    if (!std::isfinite(log_value)) return log_value > 0 ? "inf" : "0";
    // Within a double's range printf rounds the value itself.
    if (std::fabs(log_value) < 700) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", digits, std::exp(log_value));
        return buf;
    }
    double log10_value = log_value / std::log(10.0);
    double exponent = std::floor(log10_value);
    double mantissa = std::pow(10.0, log10_value - exponent);
    double scale = std::pow(10.0, digits);
    mantissa = std::round(mantissa * scale) / scale;
    if (mantissa >= 10.0) {
        mantissa /= 10.0;
        exponent += 1.0;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*fe%c%02.0f", digits, mantissa, exponent < 0 ? '-' : '+', std::fabs(exponent));
    return buf;
}

}  // namespace span
