// Fuzz target: the evaluator on arbitrary expressions, with a few parameters
// defined. A failed evaluation must leave the caller's value alone.
#include <cstdint>
#include <string_view>

#include "evaluate/evaluate.h"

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
    if (ev.EVALERR < 0 || ev.EVALERR > 17) __builtin_trap();
    double d;
    ev.EVALEXPR_DR(text, d);
    std::int32_t i;
    ev.EVALEXPR_SI(text, i);
    return 0;
}
