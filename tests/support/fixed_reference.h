// The fixed-point field as the C library's own exact conversion gives it,
// with the field's rules applied to the text: no sign on a zero, a leading
// zero only when it fits, asterisks when nothing fits. Used to check the
// field differentially.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace reference {

inline std::string fixed_field(double x, int w, int d) {
    auto width = static_cast<std::size_t>(w);
    auto adjust = [&](const std::string& s) {
        return s.size() <= width ? std::string(width - s.size(), ' ') + s : std::string(width, '*');
    };
    if (std::isnan(x)) return adjust("NaN");
    if (std::isinf(x)) {
        std::string full = x < 0 ? "-Infinity" : "Infinity";
        return adjust(full.size() <= width ? full : (x < 0 ? "-Inf" : "Inf"));
    }
    static char buf[2048];
    std::snprintf(buf, sizeof buf, "%.*f", d, x);
    std::string s = buf;
    bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    if (s.find_first_of("123456789") == std::string::npos) negative = false;
    if (d == 0) s += '.';
    if (negative) s.insert(0, "-");
    std::size_t zero = negative ? 1 : 0;
    if (s.size() > width && s.compare(zero, 2, "0.") == 0) s.erase(zero, 1);
    return adjust(s);
}

}  // namespace reference
