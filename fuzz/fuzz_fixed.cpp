// Fuzz target: fixed-point fields against the C library's exact conversion
// of the same double, with the field's rules applied to its text.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "textio/textio.h"

namespace {

std::string reference(double x, int w, int d) {
    if (std::isnan(x)) return w >= 3 ? std::string(w - 3, ' ') + "NaN" : std::string(w, '*');
    if (std::isinf(x)) {
        std::string full = x < 0 ? "-Infinity" : "Infinity", brief = x < 0 ? "-Inf" : "Inf";
        std::string s = full.size() <= static_cast<std::size_t>(w) ? full : brief;
        return s.size() <= static_cast<std::size_t>(w) ? std::string(w - s.size(), ' ') + s : std::string(w, '*');
    }
    static char buf[2048];
    std::snprintf(buf, sizeof buf, "%.*f", d, x);
    std::string s = buf;
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    if (s.find_first_of("123456789") == std::string::npos) neg = false;
    if (d == 0) s += '.';
    if (neg) s.insert(0, "-");
    std::size_t zero = neg ? 1 : 0;
    if (s.size() > static_cast<std::size_t>(w) && s.compare(zero, 2, "0.") == 0) s.erase(zero, 1);
    if (s.size() > static_cast<std::size_t>(w)) return std::string(w, '*');
    return std::string(w - s.size(), ' ') + s;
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
    if (field != reference(x, w, d)) {
        std::fprintf(stderr, "%a in %d.%d: [%s] against [%s]\n", x, w, d, field.c_str(), reference(x, w, d).c_str());
        __builtin_trap();
    }
    return 0;
}
