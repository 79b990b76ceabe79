// The ticks of the energy axis: round steps, and labels that say exactly
// the value at which each tick stands.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "plot.h"

namespace plot {

namespace {

// A step of m times ten to the e, with m one of 10, 20, 25, 50: every tick
// value is an integer k = n * m times ten to the e, so that its label is
// written from k without rounding.
struct Step {
    long long m;
    int e;
};

double power_of_ten(int e) {
    double p = 1.0;
    for (int i = 0; i < std::abs(e); ++i) p *= 10.0;  // exact up to 1e22
    return p;
}

// k times ten to the e, correctly rounded: the same double that reading
// the label gives.
double value_of(long long k, int e) {
    return e >= 0 ? static_cast<double>(k) * power_of_ten(e) : static_cast<double>(k) / power_of_ten(e);
}

double size_of(Step s) { return value_of(s.m, s.e); }

// k times ten to the e with `decimals` decimals (the dropped digits are
// zeros); never "-0".
std::string decimal_text(long long k, int e, int decimals) {
    std::string digits = std::to_string(k < 0 ? -k : k);
    std::string out = k < 0 ? "-" : "";
    if (e >= 0) {
        out += digits;
        if (k != 0) out.append(static_cast<std::size_t>(e), '0');
        return out;
    }
    auto shift = static_cast<std::size_t>(-e);
    if (digits.size() <= shift) digits = std::string(shift + 1 - digits.size(), '0') + digits;
    std::size_t point = digits.size() - shift;
    out.append(digits, 0, point);
    if (decimals > 0) {
        out += '.';
        out.append(digits, point, static_cast<std::size_t>(decimals));
    }
    return out;
}

// The first and last tick numbers n for a step: round_out takes the ticks
// around [low, high], otherwise those within it.
std::pair<long long, long long> tick_numbers(double low, double high, Step s, bool round_out) {
    double size = size_of(s);
    auto lo = static_cast<long long>(round_out ? std::floor(low / size) : std::ceil(low / size));
    auto hi = static_cast<long long>(round_out ? std::ceil(high / size) : std::floor(high / size));
    // The quotients can be one off; the values decide.
    auto at = [&](long long n) { return value_of(n * s.m, s.e); };
    if (round_out) {
        while (at(lo) > low) --lo;
        while (at(hi) < high) ++hi;
    } else {
        while (at(lo) < low) ++lo;
        while (at(hi) > high) --hi;
    }
    return {lo, hi};
}

}  // namespace

std::vector<Tick> axis_ticks(double low, double high, int most, bool round_out) {
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) return {};
    // Around a range that holds zero, two intervals are the fewest.
    most = std::max(most, round_out ? 2 : 1);
    int e = static_cast<int>(std::floor(std::log10((high - low) / most))) - 2;
    for (int tries = 0;; ++e, ++tries) {
        if (tries > 40) return {};  // not reached for ranges within a double
        for (long long m : {10, 20, 25, 50}) {
            Step s{m, e};
            // Tick numbers must stay exact in a double and in a long long.
            if (std::max(std::fabs(low), std::fabs(high)) / size_of(s) > 1e15) continue;
            auto [lo, hi] = tick_numbers(low, high, s, round_out);
            if (hi - lo > most) continue;
            int trailing_zeros = m % 10 == 0 ? 1 : 0;
            int decimals = std::max(0, -(e + trailing_zeros));
            std::vector<Tick> ticks;
            for (long long n = lo; n <= hi; ++n)
                ticks.push_back({value_of(n * m, e), decimal_text(n * m, e, decimals)});
            return ticks;
        }
    }
}

}  // namespace plot
