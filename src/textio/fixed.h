// The fixed-point field of a value whose width and decimals are known when
// compiling: the text put_fixed writes, built without loops or branches on
// the value for the fields of a diagram record. Also the exact scaling both
// share.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "textio.h"

namespace textio {

namespace fixed {

constexpr std::uint64_t POW10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                   1000000000};

// |x| * 10^d rounded to an integer, for the values that allow exact integer
// arithmetic: x = m * 2^e with e <= 0, and |x| * 10^d below 10^17. The
// rounding is that of the exact binary value, ties to even, as std::to_chars
// rounds with chars_format::fixed and precision d. Returns false when x is
// outside that range (NaN and infinities among them) or d is not 0 to 9.
inline bool scaled_exactly(double x, int d, std::uint64_t& n) {
    __extension__ typedef unsigned __int128 uint128;
    static constexpr double LIMIT[] = {1e17, 1e16, 1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8};
    if (d < 0 || d > 9 || !(std::fabs(x) < LIMIT[d])) return false;
    auto bits = std::bit_cast<std::uint64_t>(x);
    auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) m |= std::uint64_t{1} << 52;
    int shift = biased != 0 ? 1075 - biased : 1074;  // |x| = m / 2^shift
    if (shift < 0) return false;
    n = 0;
    if (m == 0) return true;
    uint128 scaled = static_cast<uint128>(m) * POW10[d];
    if (shift == 0) {
        n = static_cast<std::uint64_t>(scaled);
    } else if (shift < 64) {
        // The common case: the bits shifted out fit one word.
        n = static_cast<std::uint64_t>(scaled >> shift);
        std::uint64_t rest = static_cast<std::uint64_t>(scaled) & ((std::uint64_t{1} << shift) - 1);
        std::uint64_t half = std::uint64_t{1} << (shift - 1);
        n += static_cast<std::uint64_t>((rest > half) | ((rest == half) & (n & 1)));
    } else if (shift < 120) {
        uint128 q = scaled >> shift;
        uint128 rest = scaled - (q << shift);
        uint128 half = static_cast<uint128>(1) << (shift - 1);
        if (rest > half || (rest == half && (q & 1))) ++q;
        n = static_cast<std::uint64_t>(q);
    }
    return true;
}

// scaled_exactly for the values where it is easy: y = |x| * 10^d rounded
// to double, r the integer nearest to y. Below 2^52 every half k + 0.5 is a
// double, and rounding is monotonic: a product below k + 0.5 never rounds to
// above it. So unless y lands exactly on a half, the exact product lies on
// the same side of every half as y, and r is its nearest integer, without a
// tie. False, leaving it to scaled_exactly, for any other value (NaN and
// infinities among them) and where doubles are not evaluated in double
// precision.
inline bool scaled_quickly(double x, int d, std::uint64_t& n) {
    if constexpr (FLT_EVAL_METHOD != 0) return false;
    double y = std::fabs(x) * static_cast<double>(POW10[d]);
    if (!(y < 0x1p52)) return false;
    double r = (y + 0x1p52) - 0x1p52;  // y to the nearest integer, ties to even
    double off = std::fabs(y - r);     // exact: y and r are within a half
    if (!(off < 0.5)) return false;
    n = static_cast<std::uint64_t>(r);
    return true;
}

// scaled_exactly, the quick way where that gives it.
inline bool scaled(double x, int d, std::uint64_t& n) {
    return d >= 0 && d <= 9 && (scaled_quickly(x, d, n) || scaled_exactly(x, d, n));
}

// The eight decimal digits of v < 10^8, leading zeros included, as the
// characters of a word in memory order on a little-endian machine (the
// first digit in the lowest byte): two halves of four digits, each split
// into pairs, each pair into digits, all lanes at once.
inline std::uint64_t eight_digits(std::uint64_t v) {
    // (v * 109951163) >> 40 is v / 10000 for every v < 10^8, by a multiply
    // where a compiler may choose a slow division.
    std::uint64_t high = (v * 109951163) >> 40;
    std::uint64_t x = high | ((v - high * 10000) << 32);
    std::uint64_t y = ((x * 10486) >> 20) & 0x0000007F0000007Full;  // each lane / 100
    x = y | ((x - y * 100) << 16);
    std::uint64_t z = ((x * 103) >> 10) & 0x000F000F000F000Full;  // each lane / 10
    x = z | ((x - z * 10) << 8);
    return x + 0x3030303030303030ull;
}

}  // namespace fixed

// put_fixed(out, x, W, D) for a field of W characters with D decimals and
// W - D - 1 (2 to 8) characters before the point. Values it cannot place
// (too wide, not finite, beyond exact scaling) go to put_fixed.
template <int W, int D>
char* put_fixed_field(char* out, double x) {
    constexpr int F = W - D - 1;
    static_assert(1 <= D && D <= 8 && 2 <= F && F <= 8);
    std::uint64_t n;
    if (std::endian::native != std::endian::little || !fixed::scaled(x, D, n)) return put_fixed(out, x, W, D);
    std::uint64_t whole = n / fixed::POW10[D];
    std::uint64_t fraction = n - whole * fixed::POW10[D];
    int negative = std::signbit(x) && n != 0;
    if (whole >= 100000000) return put_fixed(out, x, W, D);
    // The number of digits (one for a zero) from the bit length: a value of
    // b bits has floor(b log10 2) digits, which b * 1233 / 4096 is for these
    // b, or one more when it is at least 10 to that power. (whole | 1 has
    // the digits of whole, and a zero has one.)
    std::uint64_t odd = whole | 1;
    int guess = (std::bit_width(odd) * 1233) >> 12;
    int digits = guess + (odd >= fixed::POW10[guess]);
    // (A zero before the point always has room in such a field.)
    if (digits + negative > F) return put_fixed(out, x, W, D);
    // The eight characters ending at the point: the digits of the whole
    // part, blanks before them, and the sign just before the first digit.
    std::uint64_t word = fixed::eight_digits(whole);
    int lead = 8 - digits;
    std::uint64_t blanks = (std::uint64_t{1} << (8 * lead)) - 1;
    word = (word & ~blanks) | (0x2020202020202020ull & blanks);
    std::uint64_t sign = static_cast<std::uint64_t>(negative) * (std::uint64_t{0xFF} << (8 * ((lead - 1) & 7)));
    word = (word & ~sign) | (0x2D2D2D2D2D2D2D2Dull & sign);
    // (The last characters of a word are taken by shifting it, so that they
    // are stored from a register rather than read back from memory.)
    word >>= 8 * (8 - F);
    std::memcpy(out, &word, F);
    out[F] = '.';
    if constexpr (D == 1) {
        out[F + 1] = static_cast<char>('0' + fraction);
    } else {
        std::uint64_t decimals = fixed::eight_digits(fraction) >> (8 * (8 - D));
        std::memcpy(out + F + 1, &decimals, D);
    }
    return out + W;
}

}  // namespace textio
