// Decimal numbers as files print them, atoms, a reading's values.
#include <algorithm>
#include <charconv>

#include "readers.h"

namespace readers {

namespace {

// The longest plain text a number is written with; beyond it the shortest
// text of its value (with an exponent) is used.
constexpr std::size_t MAX_PLAIN = 80;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal text split up: sign, all digits without the point, and how
// many of them follow the point.
struct Digits {
    bool negative = false;
    std::string digits;
    std::size_t scale = 0;
};

Digits split_plain(std::string_view text) {
    Digits d;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        d.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
        d.digits = text;
    } else {
        d.digits = std::string(text.substr(0, point)) + std::string(text.substr(point + 1));
        d.scale = text.size() - point - 1;
    }
    return d;
}

// The plain text of sign, digits and scale: leading zeros of the integer
// part dropped (one kept), no sign on zero.
std::string join_plain(bool negative, std::string digits, std::size_t scale) {
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::size_t int_len = digits.size() - scale;
    std::size_t lead = 0;
    while (lead + 1 < int_len && digits[lead] == '0') ++lead;
    std::string text;
    bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (negative && !zero) text += '-';
    text.append(digits, lead, int_len - lead);
    if (scale > 0) {
        text += '.';
        text.append(digits, int_len, scale);
    }
    return text;
}

// Compares two digit strings of equal length as numbers.
int compare_magnitude(const std::string& a, const std::string& b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Sum (or difference, larger minus smaller) of two digit strings of equal
// length, as a digit string one longer.
std::string add_digits(const std::string& a, const std::string& b, bool subtract) {
    std::string r(a.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        int x = (a[i] - '0') + (subtract ? -(b[i] - '0') : (b[i] - '0')) + carry;
        carry = x < 0 ? -1 : (x > 9 ? 1 : 0);
        r[i + 1] = static_cast<char>('0' + x - 10 * carry);
    }
    r[0] = static_cast<char>('0' + std::max(carry, 0));
    return r;
}

Decimal make_decimal(std::string text) {
    Decimal d;
    std::from_chars(text.data(), text.data() + text.size(), d.value);
    d.text = std::move(text);
    return d;
}

bool has_exponent(const std::string& text) {
    return text.find_first_of("eE") != std::string::npos;
}

// "E-01", "D+02", "e5": a letter E or D and a signed integer, from -400 to
// 400 (beyond that the number is no finite double, or zero).
bool read_exponent(std::string_view s, long& exponent) {
    char c = s[0];
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
    std::string_view rest = s.substr(1);
    if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
    auto res = std::from_chars(rest.data(), rest.data() + rest.size(), exponent);
    if (rest.empty() || res.ec != std::errc() || res.ptr != rest.data() + rest.size()) return false;
    return exponent <= 400 && exponent >= -400;
}

Decimal exact_sum(const Decimal& a, const Decimal& b, bool subtract) {
    if (has_exponent(a.text) || has_exponent(b.text))
        return decimal_from_double(subtract ? a.value - b.value : a.value + b.value);
    Digits x = split_plain(a.text), y = split_plain(b.text);
    if (subtract) y.negative = !y.negative;
    std::size_t scale = std::max(x.scale, y.scale);
    x.digits.append(scale - x.scale, '0');
    y.digits.append(scale - y.scale, '0');
    std::size_t width = std::max(x.digits.size(), y.digits.size());
    x.digits.insert(0, width - x.digits.size(), '0');
    y.digits.insert(0, width - y.digits.size(), '0');
    if (x.negative == y.negative) return make_decimal(join_plain(x.negative, add_digits(x.digits, y.digits, false), scale));
    if (compare_magnitude(x.digits, y.digits) < 0) std::swap(x, y);
    return make_decimal(join_plain(x.negative, add_digits(x.digits, y.digits, true), scale));
}

}  // namespace

bool read_decimal(std::string_view tok, Decimal& out) {
    bool negative = false;
    if (!tok.empty() && (tok[0] == '-' || tok[0] == '+')) {
        negative = tok[0] == '-';
        tok.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < tok.size() && is_digit(tok[i])) ++i;
    std::string digits(tok.substr(0, i));
    std::size_t int_len = i;
    if (i < tok.size() && tok[i] == '.') {
        std::size_t start = ++i;
        while (i < tok.size() && is_digit(tok[i])) ++i;
        digits.append(tok.substr(start, i - start));
    }
    if (digits.empty()) return false;
    long exponent = 0;
    if (i < tok.size() && !read_exponent(tok.substr(i), exponent)) return false;
    // The point moves by the exponent; digits before the integer part or
    // after the last digit become zeros.
    long point = static_cast<long>(int_len) + exponent;
    long size = static_cast<long>(digits.size());
    std::size_t scale = point >= size ? 0 : static_cast<std::size_t>(size - point);
    if (point > size) digits.append(static_cast<std::size_t>(point - size), '0');
    std::string text = join_plain(negative, digits, scale);
    if (text.size() > MAX_PLAIN) {
        std::string form = (negative ? "-0." : "0.") + digits + "e" + std::to_string(point);
        double v = 0.0;
        auto res = std::from_chars(form.data(), form.data() + form.size(), v);
        if (res.ec != std::errc()) return false;
        out = decimal_from_double(v);
        return true;
    }
    out = make_decimal(std::move(text));
    return true;
}

bool read_value(std::string_view tok, double& out) {
    std::string_view number = tok;
    bool negative = false;
    if (!tok.empty() && (tok[0] == '-' || tok[0] == '+')) {
        negative = tok[0] == '-';
        tok.remove_prefix(1);
    }
    // The mantissa's digits without the point, into a buffer with the
    // exponent after them: the same number as read_decimal's plain text.
    char buf[MAX_PLAIN + 32];
    std::size_t n = 0, i = 0, int_len = 0, digits = 0;
    bool zero = true;
    auto take = [&](char c) {
        if (n < MAX_PLAIN) buf[n] = c;
        ++n, ++digits;
        zero = zero && c == '0';
    };
    while (i < tok.size() && is_digit(tok[i])) take(tok[i++]);
    int_len = i;
    if (i < tok.size() && tok[i] == '.') {
        ++i;
        while (i < tok.size() && is_digit(tok[i])) take(tok[i++]);
    }
    if (digits == 0) return false;
    long exponent = 0;
    if (i < tok.size() && !read_exponent(tok.substr(i), exponent)) return false;
    long point = static_cast<long>(int_len) + exponent;
    long size = static_cast<long>(digits);
    // The length of read_decimal's plain text; a longer one is read there.
    std::size_t scale = point >= size ? 0 : static_cast<std::size_t>(size - point);
    std::size_t int_digits = point > 0 ? static_cast<std::size_t>(point) : 1;
    if (digits > MAX_PLAIN || int_digits + scale + 2 > MAX_PLAIN) {
        Decimal d;
        if (!read_decimal(number, d)) return false;
        out = d.value;
        return true;
    }
    if (zero) {
        out = 0.0;
        return true;
    }
    std::size_t len = n;
    buf[len++] = 'e';
    auto res = std::to_chars(buf + len, buf + sizeof buf, point - size);
    double v = 0.0;
    auto parsed = std::from_chars(buf, res.ptr, v);
    if (parsed.ec != std::errc()) return false;
    out = negative ? -v : v;
    return true;
}

Decimal decimal_add(const Decimal& a, const Decimal& b) { return exact_sum(a, b, false); }
Decimal decimal_subtract(const Decimal& a, const Decimal& b) { return exact_sum(a, b, true); }

Decimal decimal_from_double(double x) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x);
    Decimal d;
    d.value = x;
    d.text.assign(buf, res.ptr);
    return d;
}

bool Atoms::add(int z) {
    if (z < 1 || z >= static_cast<int>(count.size())) return false;
    ++count[static_cast<std::size_t>(z)];
    ++total;
    return true;
}

const Decimal* Reading::value(Kind kind) const {
    const auto& v = energy[static_cast<std::size_t>(kind)];
    return v ? &*v : nullptr;
}

}  // namespace readers
