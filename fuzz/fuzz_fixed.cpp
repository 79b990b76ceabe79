// Fuzz target: fixed-point fields against the C library's exact conversion
// of the same double, with the field's rules applied to its text; the
// diagram record's fields, built for their width and decimals, against the
// general field.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/fixed_reference.h"
#include "textio/fixed.h"
#include "textio/textio.h"

namespace {

template <int W, int D>
void check_record_field(double x) {
    char general[W], field[W];
    textio::put_fixed(general, x, W, D);
    textio::put_fixed_field<W, D>(field, x);
    if (std::memcmp(general, field, W) != 0) {
        std::fprintf(stderr, "%a in %d.%d: [%.*s] against [%.*s]\n", x, W, D, W, field, W, general);
        __builtin_trap();
    }
}

}  // namespace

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
    check_record_field<6, 1>(x);
    check_record_field<10, 1>(x);
    check_record_field<15, 6>(x);
    return 0;
}
