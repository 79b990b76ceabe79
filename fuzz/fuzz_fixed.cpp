// Fuzz target: fixed-point fields against the C library's exact conversion
// of the same double, with the field's rules applied to its text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/fixed_reference.h"
#include "textio/textio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 10) return 0;
    double x;
    std::memcpy(&x, data, sizeof x);
    int w = 1 + data[8] % 40;
    int d = data[9] % 16;
    std::string field;
    textio::put_fixed(field, x, w, d);
    if (field != reference::fixed_field(x, w, d)) {
        std::fprintf(stderr, "%a in %d.%d: [%s] against [%s]\n", x, w, d, field.c_str(), reference::fixed_field(x, w, d).c_str());
        __builtin_trap();
    }
    return 0;
}
