// Fields and number text: records built from field lists, console message
// lines, and one real number read from free-form text.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fixed.h"
#include "textio.h"

namespace textio {

namespace {

// Writes s right-adjusted into the w characters at out, or w asterisks when
// s is longer than the field.
void right_adjust(char* out, std::string_view s, int w) {
    auto width = static_cast<std::size_t>(w);
    if (s.size() > width) {
        std::memset(out, '*', width);
        return;
    }
    std::memset(out, ' ', width - s.size());
    std::memcpy(out + (width - s.size()), s.data(), s.size());
}

// Copies n bytes, n <= 48, in a few fixed-size moves (overlapping where n
// is not a multiple of their size).
void copy_short(char* to, const char* from, std::size_t n) {
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// The field of a value whose scaled, rounded magnitude n is known: the
// digits of n with the point d places from the right, the rules of the
// fixed-point field applied directly.
void put_scaled(char* out, std::uint64_t n, bool signbit, int w, int d) {
    static constexpr char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Built right-adjusted in blanks: n < 10^17 takes at most 17 digits, a
    // point and a sign; a field of up to 48 characters is then its tail.
    char buffer[48];
    std::memset(buffer, ' ', sizeof buffer);
    char* end = buffer + sizeof buffer;
    char* p = end;
    bool negative = signbit && n != 0;
    std::uint64_t rest = n;
    int k = d;
    for (; k >= 2; k -= 2) {
        p -= 2;
        std::memcpy(p, PAIRS + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (k == 1) {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    *--p = '.';
    // A zero integer part is written only when the field has room for it.
    auto width = static_cast<std::size_t>(w);
    if (rest != 0 || static_cast<std::size_t>(end - p) + (negative ? 2 : 1) <= width) {
        for (; rest >= 100; rest /= 100) {
            p -= 2;
            std::memcpy(p, PAIRS + 2 * (rest % 100), 2);
        }
        if (rest >= 10) {
            p -= 2;
            std::memcpy(p, PAIRS + 2 * rest, 2);
        } else {
            *--p = static_cast<char>('0' + rest);
        }
    }
    if (negative) *--p = '-';
    auto length = static_cast<std::size_t>(end - p);
    if (length > width) {
        std::memset(out, '*', width);
    } else if (width <= sizeof buffer) {
        copy_short(out, end - width, width);
    } else {
        std::memset(out, ' ', width - length);
        std::memcpy(out + (width - length), p, length);
    }
}

}  // namespace

void put_fixed(std::string& out, double x, int w, int d) {
    if (w <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(w));
    put_fixed(out.data() + at, x, w, d);
}

char* put_fixed(char* out, double x, int w, int d) {
    if (w <= 0) return out;
    char* end = out + w;
    // Most values take the exact integer path at once.
    if (std::uint64_t scaled; fixed::scaled(x, d, scaled)) {
        put_scaled(out, scaled, std::signbit(x), w, d);
        return end;
    }
    if (std::isnan(x)) {
        right_adjust(out, "NaN", w);
        return end;
    }
    if (std::isinf(x)) {
        std::string_view full = x < 0 ? "-Infinity" : "Infinity";
        std::string_view brief = x < 0 ? "-Inf" : "Inf";
        right_adjust(out, full.size() <= static_cast<std::size_t>(w) ? full : brief, w);
        return end;
    }
    // A value with more integer digits than the field is wide cannot fit;
    // telling so early keeps the conversion buffer small.
    if (std::fabs(x) >= 1e15 && std::fabs(x) >= std::pow(10.0, w)) {
        std::memset(out, '*', static_cast<std::size_t>(w));
        return end;
    }
    if (d < 0) d = 0;
    if (d > 40) d = 40;
    if (std::uint64_t n; fixed::scaled_exactly(x, d, n)) {
        put_scaled(out, n, std::signbit(x), w, d);
        return end;
    }
    char digits[400];
    auto length = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, d).ptr - digits);
    std::string_view text(digits, length);

    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; }))
        negative = false;
    std::string_view int_part = text.substr(0, text.find('.'));
    std::string_view frac_part =
        d > 0 ? text.substr(int_part.size() + 1) : std::string_view();

    char field[400];
    std::size_t n = 0;
    if (negative) field[n++] = '-';
    // A zero integer part is written only when the field has room for it.
    std::size_t needed = (negative ? 1 : 0) + int_part.size() + 1 + frac_part.size();
    if (!(int_part == "0" && needed > static_cast<std::size_t>(w))) {
        for (char c : int_part) field[n++] = c;
    }
    field[n++] = '.';
    for (char c : frac_part) field[n++] = c;
    right_adjust(out, std::string_view(field, n), w);
    return end;
}

void PUTFIELDS(RecordSink& out, std::span<const Field> list, std::span<const int> counts,
               std::span<const Item> items) {
    thread_local std::string record;
    record.clear();
    std::size_t position = 0;  // where the next characters go; blanks move it
    std::size_t next = 0;      // the next item to consume
    auto put = [&](std::string_view s) {
        if (record.size() < position) record.append(position - record.size(), ' ');
        if (s.size() == 1)
            record.push_back(s[0]);
        else
            record.append(s);
        position = record.size();
    };
    auto place_fixed = [&](double x, int w, int d) {
        if (record.size() < position) record.append(position - record.size(), ' ');
        put_fixed(record, x, w, d);
        position = record.size();
    };

    for (const Field& f : list) {
        int times = f.repeat.slot >= 0 ? counts[static_cast<std::size_t>(f.repeat.slot)]
                                       : f.repeat.fixed;
        if (f.kind == Field::Chars && f.width == 1 && times > 0) {
            // A run of one-character fields: one character of each item, or
            // a blank for an empty item.
            if (record.size() < position) record.append(position - record.size(), ' ');
            for (int k = 0; k < times; ++k) {
                if (next == items.size()) goto done;
                std::string_view s = items[next++].text;
                record.push_back(s.empty() ? ' ' : s[0]);
            }
            position = record.size();
            continue;
        }
        bool consumes = f.kind == Field::Chars || f.kind == Field::Fixed;
        for (int k = 0; k < times; ++k) {
            if (consumes && next == items.size()) goto done;
            switch (f.kind) {
            case Field::Literal:
                put(f.text);
                break;
            case Field::Chars: {
                std::string_view s = items[next++].text;
                auto w = static_cast<std::size_t>(f.width);
                if (w == 0 || s.size() == w) {
                    put(s);
                } else if (s.size() > w) {
                    put(s.substr(0, w));
                } else {
                    put(std::string(w - s.size(), ' '));
                    put(s);
                }
                break;
            }
            case Field::Blanks:
                position += static_cast<std::size_t>(f.width);
                break;
            case Field::Fixed:
                place_fixed(items[next++].real, f.width, f.decimals);
                break;
            case Field::Break:
                out.PUTRECORD(record);
                record.clear();
                position = 0;
                break;
            }
        }
    }
done:
    out.PUTRECORD(record);
}

void SAYLINE(RecordSink& console, std::initializer_list<std::string_view> texts) {
    constexpr std::size_t WIDTH = 80;
    thread_local std::string line;
    line.assign(1, ' ');
    for (std::string_view t : texts) {
        if (line.size() > 1 && line.size() + t.size() > WIDTH) {
            console.PUTRECORD(line);
            line.assign(1, ' ');
        }
        while (line.size() + t.size() > WIDTH) {
            std::size_t take = WIDTH - line.size();
            line.append(t.substr(0, take));
            console.PUTRECORD(line);
            line.assign(1, ' ');
            t.remove_prefix(take);
        }
        line.append(t);
    }
    console.PUTRECORD(line);
}

// ------------------------------------------------------------ free-form read

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool equals_upper(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (upper(s[i]) != word[i]) return false;
    return true;
}

// The powers of ten that a double holds exactly.
constexpr double EXACT_POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The magnitude of int_digits.frac_digits times 10^exponent, when a single
// operation gives its nearest double: its significant digits make an
// integer m of at most 2^53 and the power of ten p left is within 22 either
// way. m and 10^|p| are then exact doubles, and m * 10^p or m / 10^-p,
// rounded once, is the nearest double to the decimal value, which is what
// the standard conversion delivers. False for any other value (and where
// doubles are not evaluated in double precision).
bool scaled_decimal(std::string_view int_digits, std::string_view frac_digits, std::int64_t exponent,
                    double& x) {
    if constexpr (FLT_EVAL_METHOD != 0) return false;
    std::uint64_t m = 0;
    int significant = 0;
    for (std::string_view part : {int_digits, frac_digits}) {
        for (char c : part) {
            if (significant == 0 && c == '0') continue;
            if (++significant > 16) return false;
            m = m * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    if (m > (std::uint64_t{1} << 53)) return false;
    std::int64_t p = exponent - static_cast<std::int64_t>(frac_digits.size());
    if (m == 0) {
        x = 0.0;
    } else if (p >= 0 && p <= 22) {
        x = static_cast<double>(m) * EXACT_POW10[p];
    } else if (p < 0 && p >= -22) {
        x = static_cast<double>(m) / EXACT_POW10[-p];
    } else {
        return false;
    }
    return true;
}

// Converts one value token ("-1.5D+3", "1+3", "INF", "NaN"); returns a status
// and sets x only on success or overflow.
int read_value(std::string_view tok, double& x) {
    std::string_view body = tok;
    bool negative = false;
    bool has_sign = !body.empty() && (body[0] == '+' || body[0] == '-');
    if (has_sign) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (read_digits(body, x)) {
        if (negative) x = -x;
        return READ_OK;
    }
    if (equals_upper(body, "INF") || equals_upper(body, "INFINITY")) {
        x = negative ? -HUGE_VAL : HUGE_VAL;
        return READ_OK;
    }
    if (!has_sign && equals_upper(body, "NAN")) {
        x = std::nan("");
        return READ_OK;
    }

    // Mantissa: digits with at most one point, at least one digit.
    std::size_t i = 0;
    std::string_view int_digits, frac_digits;
    std::size_t start = i;
    while (i < body.size() && is_digit(body[i])) ++i;
    int_digits = body.substr(start, i - start);
    if (i < body.size() && body[i] == '.') {
        ++i;
        start = i;
        while (i < body.size() && is_digit(body[i])) ++i;
        frac_digits = body.substr(start, i - start);
    }
    if (int_digits.empty() && frac_digits.empty()) return READ_INVALID;

    // Exponent: a letter E, D or Q with an optional signed integer after it
    // (nothing after the letter is exponent 0), or a sign and digits alone.
    std::int64_t exponent = 0;
    bool plain_form = !(has_sign && tok[0] == '+');
    if (i < body.size()) {
        char c = upper(body[i]);
        bool letter = c == 'E' || c == 'D' || c == 'Q';
        if (c != 'E' || i + 1 == body.size()) plain_form = false;
        if (!letter && c != '+' && c != '-') return READ_INVALID;
        if (letter) ++i;
        if (i < body.size()) {
            bool exp_negative = false;
            if (body[i] == '+' || body[i] == '-') {
                exp_negative = body[i] == '-';
                ++i;
            }
            if (i == body.size()) return READ_INVALID;
            for (; i < body.size(); ++i) {
                if (!is_digit(body[i])) return READ_INVALID;
                if (exponent < 1'000'000) exponent = exponent * 10 + (body[i] - '0');
            }
            if (exp_negative) exponent = -exponent;
        }
    }

    if (double magnitude; scaled_decimal(int_digits, frac_digits, exponent, magnitude)) {
        x = negative ? -magnitude : magnitude;
        return READ_OK;
    }

    // The standard conversion delivers the nearest double. It reads the
    // token itself when it has the standard form; otherwise (a D or Q
    // exponent, a sign without a letter, a leading plus, a letter without
    // digits) the number is rebuilt in that form first.
    std::string_view form = tok;
    thread_local std::string normal;
    if (!plain_form) {
        normal.clear();
        if (negative) normal += '-';
        normal.append(int_digits.empty() ? std::string_view("0") : int_digits);
        if (!frac_digits.empty()) {
            normal += '.';
            normal.append(frac_digits);
        }
        normal += 'e';
        normal += std::to_string(exponent);
        form = normal;
    }
    double value = 0.0;
    auto res = std::from_chars(form.data(), form.data() + form.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small: tell which by the decimal exponent of the
        // first significant digit.
        std::size_t lead = int_digits.find_first_not_of('0');
        std::int64_t magnitude =
            lead != std::string_view::npos
                ? static_cast<std::int64_t>(int_digits.size() - lead)
                : -static_cast<std::int64_t>(frac_digits.find_first_not_of('0'));
        if (magnitude + exponent > 0) {
            x = negative ? -HUGE_VAL : HUGE_VAL;
            return READ_OVERFLOW;
        }
        x = negative ? -0.0 : 0.0;
        return READ_OK;
    }
    if (res.ec != std::errc() || res.ptr != form.data() + form.size()) return READ_INVALID;
    x = value;
    return READ_OK;
}

}  // namespace

int READREAL(std::string_view text, double& x) {
    bool assigned = false;
    return READREAL(text, x, assigned);
}

int READREAL(std::string_view text, double& x, bool& assigned) {
    assigned = false;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return READ_NOTHING;
    if (text[i] == ',' || text[i] == '/') return READ_OK;  // a null value
    // The token, and where its first "*" is, in one scan.
    std::size_t end = i, star = std::string_view::npos;
    for (; end < text.size(); ++end) {
        char c = text[end];
        if (c == ' ' || c == '\t' || c == ',' || c == '/') break;
        if (c == '*' && star == std::string_view::npos) star = end - i;
    }
    std::string_view tok = text.substr(i, end - i);

    // r*c: a repeat count r before the value c; r* alone is a null value.
    if (star != std::string_view::npos) {
        std::string_view count = tok.substr(0, star);
        if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos ||
            count.find_first_not_of('0') == std::string_view::npos)
            return READ_INVALID;
        tok.remove_prefix(star + 1);
        if (tok.empty()) return READ_OK;
    }
    int status = read_value(tok, x);
    assigned = status == READ_OK || status == READ_OVERFLOW;
    return status;
}

std::string GETCHARS(std::string_view text, std::size_t w, std::size_t L) {
    std::string chars(text.substr(0, w));
    chars.resize(w, ' ');
    if (L == w) return chars;
    if (L > w) return chars + std::string(L - w, ' ');
    return chars.substr(w - L);
}

}  // namespace textio
