// Typed variants of the table lookup and of the evaluation: the complex
// result converted to the caller's type.
#include <cmath>
#include <limits>

#include "evaluate.h"

namespace evaluate {

namespace {

// Rounds halves away from zero and clamps to the integer type's range; NaN
// gives 0.
template <typename Int>
Int to_integer(double x) {
    // NaN is checked first because it fails every comparison below and would otherwise reach the
    // cast.
    if (std::isnan(x)) return 0;
    double r = std::round(x);
    // Negating min gives a power of two, which a double holds exactly, unlike max for int64. For
    // int32, top is 2147483648, so 2147483647.6 rounds up to top and clamps to max.
    constexpr double top = -static_cast<double>(std::numeric_limits<Int>::min());
    if (r >= top) return std::numeric_limits<Int>::max();
    if (r < -top) return std::numeric_limits<Int>::min();
    return static_cast<Int>(r);
}

}  // namespace

// Each GETPARAM variant looks the symbol up through GETPARAM_DC and leaves x untouched unless
// EVALERR is OK. Only this one seeds the complex value with x.
void Evaluator::GETPARAM_DR(std::string& sym, double& x) {
    Complex v{x, 0.0};
    GETPARAM_DC(sym, v);
    if (EVALERR == OK) x = v.real();
}

void Evaluator::GETPARAM_SR(std::string& sym, float& x) {
    Complex v;
    GETPARAM_DC(sym, v);
    if (EVALERR == OK) x = static_cast<float>(v.real());
}

void Evaluator::GETPARAM_SC(std::string& sym, std::complex<float>& x) {
    Complex v;
    GETPARAM_DC(sym, v);
    if (EVALERR == OK) x = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
}

void Evaluator::GETPARAM_DI(std::string& sym, std::int64_t& x) {
    Complex v;
    GETPARAM_DC(sym, v);
    if (EVALERR == OK) x = to_integer<std::int64_t>(v.real());
}

void Evaluator::GETPARAM_SI(std::string& sym, std::int32_t& x) {
    Complex v;
    GETPARAM_DC(sym, v);
    if (EVALERR == OK) x = to_integer<std::int32_t>(v.real());
}

// ------------------------------------------------------ typed entry points

void Evaluator::EVALEXPR_DR(std::string_view expression, double& x) {
    Complex v;
    EVALEXPR_DC(expression, v);
    // SQRT_WARNING still yields the real part, and any other error gives NaN. The float and
    // integer variants below inherit that NaN.
    x = (EVALERR == OK || EVALERR == SQRT_WARNING) ? v.real() : std::nan("");
}

void Evaluator::EVALEXPR_SR(std::string_view expression, float& x) {
    double d;
    EVALEXPR_DR(expression, d);
    x = static_cast<float>(d);
}

// This calls EVALEXPR_DC directly rather than EVALEXPR_DR so that the imaginary part survives.
void Evaluator::EVALEXPR_SC(std::string_view expression, std::complex<float>& x) {
    Complex v;
    EVALEXPR_DC(expression, v);
    if (EVALERR == OK || EVALERR == SQRT_WARNING)
        x = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
    else
        x = {std::nanf(""), std::nanf("")};
}

void Evaluator::EVALEXPR_SI(std::string_view expression, std::int32_t& x) {
    double d;
    EVALEXPR_DR(expression, d);
    // An evaluation error's NaN becomes 0 here, so only EVALERR tells it apart from a true zero.
    x = to_integer<std::int32_t>(d);
}

void Evaluator::EVALEXPR_DI(std::string_view expression, std::int64_t& x) {
    double d;
    EVALEXPR_DR(expression, d);
    x = to_integer<std::int64_t>(d);
}

}  // namespace evaluate
