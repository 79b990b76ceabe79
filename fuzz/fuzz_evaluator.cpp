// Fuzz target: the evaluator on arbitrary expressions, with a few parameters
// defined. A failed evaluation must leave the caller's value alone. The
// one-pass evaluation with two banks must write nothing, and where it gives
// values, give the engine's with each bank loaded.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "evaluate/evaluate.h"

namespace {

bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    textio::Console console(-1, "fuzz");
    evaluate::Evaluator ev(console);
    ev.VALDEF_DR("EA", -1.5);
    ev.VALDEF_DR("ETS", 2.25);
    ev.VALDEF_DC("Z", {0.0, -1.0});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const evaluate::Complex marker{-12345.0, 54321.0};
    evaluate::Complex v = marker;
    ev.EVALEXPR_DC(text, v);
    bool ok = ev.EVALERR == 0 || ev.EVALERR == 9;
    if (!ok && v != marker) __builtin_trap();
    if (ev.EVALERR < 0 || ev.EVALERR > evaluate::ZERO_POWER) __builtin_trap();  // the last code
    double d;
    ev.EVALEXPR_DR(text, d);
    std::int32_t i;
    ev.EVALEXPR_SI(text, i);

    static const double values[] = {-1.5, 2.25, 0.0}, masses[] = {18.0, -0.0, 1e300};
    ev.link_entry(ev.entry_of("EA"), 0);
    ev.link_entry(ev.entry_of("ETS"), 1);
    static evaluate::Program program;
    console.clear();
    double a = 0, b = 0;
    bool pair = ev.evaluate_pair(text, program, values, masses, a, b);
    if (!console.captured().empty()) __builtin_trap();
    if (pair) {
        double energy = 0, mass = 0;
        ev.set_bank(values);
        ev.EVALEXPR_DR(text, energy);
        ev.set_bank(masses);
        ev.EVALEXPR_DR(text, mass);
        if (!console.captured().empty() || !same(a, energy) || !same(b, mass)) __builtin_trap();
    }
    return 0;
}
