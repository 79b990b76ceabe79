// Operators and built-in functions on complex values. The arithmetic is
// written out from the real and imaginary parts, so that every result is
// the same on every platform and compiler (no library rescaling).
#include <cmath>

#include "evaluate.h"
#include "strings/strings.h"

namespace evaluate {

namespace {

// The divisor written into LOG results: a 15-digit value of ln 10.
constexpr double LN10 = 2.30258509299405;

Complex multiply(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.imag() * b.real() + a.real() * b.imag()};
}

// The textbook quotient without scaling; the divisor is not zero.
Complex divide(Complex a, Complex b) {
    double d = b.real() * b.real() + b.imag() * b.imag();
    return {(a.real() * b.real() + a.imag() * b.imag()) / d,
            (a.imag() * b.real() - a.real() * b.imag()) / d};
}

double modulus(Complex z) { return std::sqrt(z.real() * z.real() + z.imag() * z.imag()); }

Complex sine(Complex z) {
    return {std::sin(z.real()) * std::cosh(z.imag()), std::cos(z.real()) * std::sinh(z.imag())};
}

Complex cosine(Complex z) {
    return {std::cos(z.real()) * std::cosh(z.imag()), -(std::sin(z.real()) * std::sinh(z.imag()))};
}

Complex natural_log(Complex z) { return {std::log(modulus(z)), std::atan2(z.imag(), z.real())}; }

// How a function checks its argument before computing.
enum class Check {
    None,
    Tangent,      // error 14 where the cosine is exactly zero
    SquareRoot,   // warning 9 for a negative real
    NaturalLog,   // error 8 for a real <= 0
    Base10Log,    // error 8 for a real <= 0, with its own wording
    TwoArguments, // pops a first argument from below the last one
};

// One built-in function: its name, its check, and its result from the first
// argument x (COMPLEX only) and the last argument z.
struct FunctionRow {
    std::string_view name;
    Check check;
    Complex (*compute)(Complex x, Complex z);
};

constexpr FunctionRow FUNCTIONS[] = {
    {"SIN", Check::None, [](Complex, Complex z) { return sine(z); }},
    {"COS", Check::None, [](Complex, Complex z) { return cosine(z); }},
    {"TAN", Check::Tangent, [](Complex, Complex z) { return divide(sine(z), cosine(z)); }},
    {"SQRT", Check::SquareRoot,
     [](Complex, Complex z) {
         // A negative real has its root on the positive imaginary axis,
         // whatever the sign of its zero imaginary part.
         if (z.real() < 0 && z.imag() == 0) return Complex{0.0, std::sqrt(-z.real())};
         return std::sqrt(z);
     }},
    {"ABS", Check::None, [](Complex, Complex z) { return Complex{modulus(z), 0.0}; }},
    {"LN", Check::NaturalLog, [](Complex, Complex z) { return natural_log(z); }},
    {"LOG", Check::Base10Log,
     [](Complex, Complex z) {
         Complex l = natural_log(z);
         return Complex{l.real() / LN10, l.imag() / LN10};
     }},
    {"EXP", Check::None,
     [](Complex, Complex z) {
         double e = std::exp(z.real());
         return Complex{e * std::cos(z.imag()), e * std::sin(z.imag())};
     }},
    {"COMPLEX", Check::TwoArguments, [](Complex x, Complex z) { return Complex{x.real(), z.real()}; }},
    {"CONJG", Check::None, [](Complex, Complex z) { return Complex{z.real(), -z.imag()}; }},
    {"ANG", Check::None,
     [](Complex, Complex z) { return Complex{std::atan2(z.imag(), z.real()), 0.0}; }},
    {"REAL", Check::None, [](Complex, Complex z) { return Complex{z.real(), 0.0}; }},
    {"IMAG", Check::None, [](Complex, Complex z) { return Complex{z.imag(), 0.0}; }},
};

bool nonpositive_real(Complex z) { return z.real() <= 0 && z.imag() == 0; }

bool is_zero(Complex z) { return z.real() == 0 && z.imag() == 0; }

}  // namespace

int binary_result(char op, Complex a, Complex b, Complex& result) {
    switch (op) {
    case '^':
        // The complex library computes a zero base as exp(b*log 0), which
        // is not a number for b = 0 and b = yi. Zero to the power zero is
        // 1, as for real numbers; zero to an imaginary power has no value
        // at all. Other powers of zero keep what the library gives: 0 for
        // a positive real part, an infinite real part for a negative one.
        if (is_zero(a) && is_zero(b)) {
            result = {1.0, 0.0};
            return OK;
        }
        if (is_zero(a) && b.real() == 0) return ZERO_POWER;
        result = std::pow(a, b);
        return OK;
    case '*': result = multiply(a, b); return OK;
    case '/':
        if (b.real() == 0 && b.imag() == 0) return DIVISION_BY_ZERO;
        result = divide(a, b);
        return OK;
    case '+': result = {a.real() + b.real(), a.imag() + b.imag()}; return OK;
    default: result = {a.real() - b.real(), a.imag() - b.imag()}; return OK;
    }
}

Complex unary_result(char op, Complex a) { return op == '-' ? Complex{0 - a.real(), 0 - a.imag()} : a; }

bool Evaluator::apply_binary(char op) {
    if (STACKTOP < 2) {
        char text[1] = {op};
        fail(BINARY_OPERANDS, {"Error in evaluation of expression ", expression_},
             {"Less than two operands for binary operator  ", std::string_view(text, 1)});
        return false;
    }
    Complex a, b, result;
    POPVAL(b);
    POPVAL(a);
    switch (binary_result(op, a, b, result)) {
    case OK: return PUSHVAL(result);
    case ZERO_POWER:
        fail(ZERO_POWER, {"Error in expression ", expression_}, {"Zero to an imaginary power"});
        return false;
    default:  // DIVISION_BY_ZERO
        fail(DIVISION_BY_ZERO, {"Error in expression ", expression_}, {"Division by zero"});
        return false;
    }
}

bool Evaluator::apply_unary(char op) {
    if (STACKTOP < 1) {
        char text[1] = {op};
        fail(UNARY_OPERAND, {"Error in expression ", expression_},
             {"No operand for unary operator ", std::string_view(text, 1)});
        return false;
    }
    Complex a;
    POPVAL(a);
    return PUSHVAL(unary_result(op, a));
}

bool Evaluator::apply_function(std::string_view name) {
    auto missing = [&] {
        fail(MISSING_ARGUMENT, {"Error in expression ", expression_},
             {"Missing argument(s) for function ", name});
        return false;
    };
    if (STACKTOP < 1) return missing();
    Complex z, x;
    POPVAL(z);
    strings::UPPERCASE(name, scratch_);
    const FunctionRow* row = nullptr;
    for (const FunctionRow& f : FUNCTIONS)
        if (f.name == scratch_) row = &f;
    if (row == nullptr) {
        fail(UNKNOWN_FUNCTION,
             {"Error: the function ", name, " is undefined", " in the expression ", expression_});
        return false;
    }
    switch (row->check) {
    case Check::None:
        break;
    case Check::Tangent:
        if (modulus(cosine(z)) == 0) {
            fail(TAN_POLE, {"Error: argument of tan function a multiple", " of pi/2 in expression ",
                            expression_});
            return false;
        }
        break;
    case Check::SquareRoot:
        if (z.real() < 0 && z.imag() == 0) {
            EVALERR = SQRT_WARNING;
            say({"Warning: square root of negative real number", " in expression ", expression_});
            say({});
        }
        break;
    case Check::NaturalLog:
        if (nonpositive_real(z)) {
            fail(LOG_DOMAIN, {"Error: negative real or zero argument for",
                              " natural logarithm in expression ", expression_});
            return false;
        }
        break;
    case Check::Base10Log:
        if (nonpositive_real(z)) {
            fail(LOG_DOMAIN, {"Error: negative real or zero argument for base",
                              "10 logarithm in expression ", expression_});
            return false;
        }
        break;
    case Check::TwoArguments:
        if (STACKTOP < 1) return missing();
        POPVAL(x);
        break;
    }
    return PUSHVAL(row->compute(x, z));
}

}  // namespace evaluate
