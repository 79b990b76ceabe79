// Numbers from text: the exponent-letter check in front of the free-form
// reader, and the range checks and rounding of the integer and single
// precision members.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "strings.h"
#include "textio/textio.h"

namespace strings {

namespace {

// VALUE_DR, also telling whether x received a value (a null value such as
// "," or "3*" reads none).
int read_number(std::string_view str, double& x, bool& assigned) {
    assigned = textio::read_digits(str, x);
    if (assigned) return 0;
    std::string_view text = trimmed(str);
    if (!text.empty() && !IS_DIGIT(text.back()) &&
        std::any_of(text.begin(), text.end(), [](char c) { return c == 'E' || c == 'e'; }))
        return STATUS_EXPONENT;
    return textio::READREAL(text, x, assigned);
}

}  // namespace

int VALUE_DR(std::string_view str, double& x) {
    bool assigned;
    return read_number(str, x, assigned);
}

int VALUE_SI(std::string_view str, std::int32_t& ival) {
    // At most nine plain digits, the common case, always fit: their value
    // is the integer, without the checks and the rounding below.
    double x = 0.0;
    if (str.size() <= 9 && textio::read_digits(str, x)) {
        ival = static_cast<std::int32_t>(x);
        return 0;
    }
    bool assigned;
    int status = read_number(str, x, assigned);
    if (status != 0 || !assigned) return status;
    if (std::isnan(x) || std::fabs(x) > 2147483647.0) return STATUS_RANGE;
    ival = static_cast<std::int32_t>(std::round(x));
    return status;
}

int VALUE_DI(std::string_view str, std::int64_t& ival) {
    double x = 0.0;
    bool assigned;
    int status = read_number(str, x, assigned);
    if (status != 0 || !assigned) return status;
    // 2^63 itself does not fit a 64-bit integer; -2^63 does.
    constexpr double TWO_63 = 9223372036854775808.0;
    if (std::isnan(x) || x >= TWO_63 || x < -TWO_63) return STATUS_RANGE;
    ival = static_cast<std::int64_t>(std::round(x));
    return status;
}

int VALUE_SR(std::string_view str, float& x) {
    double d = 0.0;
    bool assigned;
    int status = read_number(str, d, assigned);
    if (status != 0 || !assigned) return status;
    if (std::fabs(d) > static_cast<double>(FLT_MAX)) return STATUS_RANGE;
    x = static_cast<float>(d);
    return status;
}

}  // namespace strings
