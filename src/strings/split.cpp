// Splitting lines into fields, blanks and case. The routines that rebuild a
// text work in place: their result is never longer than what they read.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "strings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace strings {

namespace {


// For each byte of v that is zero, the high bit of that byte; exact (no
// borrow between bytes).
constexpr std::uint64_t zero_bytes(std::uint64_t v) {
    constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((v & LOW7) + LOW7) | v | LOW7);
}

// For each byte of v below 0x21 (a blank or a control character), the high
// bit of that byte; exact. (Below 0x80, adding 0x5F sets the high bit from
// 0x21 on, without a carry into the next byte.)
constexpr std::uint64_t white_bytes(std::uint64_t v) {
    constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((v & LOW7) + 0x5F5F5F5F5F5F5F5Full) | v | LOW7);
}

// The number of bytes before the first byte marked in a mask of high bits.
int marked_offset(std::uint64_t mask) { return std::countr_zero(mask) / 8; }

// True when the text needs no compaction: no leading blank, no tab or other
// control character, no two blanks in a row. Eight bytes at a time, since
// most texts pass.
bool already_compact(std::string_view s) {
    if (s.empty()) return true;
    if (s[0] == ' ') return false;
    std::size_t i = 0;
    bool blank_before = false;  // the byte before position i is a blank
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, s.data() + i, sizeof v);
            // A byte below 0x20 has its top three bits clear.
            if (zero_bytes(v & 0xE0E0E0E0E0E0E0E0ull) != 0) return false;
            std::uint64_t blanks = zero_bytes(v ^ 0x2020202020202020ull);
            if ((blanks & (blanks >> 8)) != 0 || (blank_before && (blanks & 0x80) != 0)) return false;
            blank_before = (blanks >> 63) != 0;
        }
    }
    for (; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < ' ' || (c == ' ' && blank_before)) return false;
        blank_before = c == ' ';
    }
    return true;
}

}  // namespace

std::size_t blank_end_length(std::string_view s) {
    std::size_t n = s.size();
    // Eight blanks at a time, for the blanks that pad columns.
#if defined(__SSE2__)
    // Sixteen bytes at a time, the last non-blank one found by its bit.
    for (; n >= 16; n -= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + n - 16));
        auto other = static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))) & 0xFFFF);
        if (other != 0) return n - 16 + static_cast<std::size_t>(32 - std::countl_zero(other));
    }
#endif
    // The last eight bytes that are not all blanks tell at once how many of
    // them are: the blanks after the highest byte (the last in the text)
    // that differs from a blank.
    for (std::uint64_t v; n >= 8; n -= 8) {
        std::memcpy(&v, s.data() + n - 8, sizeof v);
        if (std::uint64_t other = v ^ 0x2020202020202020ull; other != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return n - static_cast<std::size_t>(std::countl_zero(other) / 8);
            break;
        }
    }
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}


bool blank_text(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void left_adjust(std::string& s) {
    if (s.empty() || s[0] != ' ') return;
    std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
    } else if (first > 0) {
        s.erase(0, first);
    }
}

void COMPACT(std::string& s) {
    if (already_compact(s)) return;
    // White space before the first printable character is dropped; a run of
    // blanks and tabs after it becomes one blank; control characters go
    // without ending a run.
    const char* p = s.data();
    const char* end = p + trimmed_length(s);
    // Eight bytes at a time go to a buffer of a line's length with room for
    // a whole word past the result; a longer text goes byte by byte in place.
    constexpr bool words = std::endian::native == std::endian::little;
    std::array<char, 264> buffer;
    bool buffered = words && end - p <= 256;
    char* out = buffered ? buffer.data() : s.data();
    char* write = out;
    bool run = false;
    while (p != end) {
        if (buffered && end - p >= 8) {
            std::uint64_t v;
            std::memcpy(&v, p, sizeof v);
            std::uint64_t white = white_bytes(v);
            if (white == 0 || (white & 0x80) == 0) {
                // Printable characters up to the first white byte.
                int k = white == 0 ? 8 : marked_offset(white);
                std::memcpy(write, &v, sizeof v);
                write += k;
                p += k;
                run = false;
                continue;
            }
            if (run) {
                // Further blanks of a run change nothing.
                std::uint64_t other = ~zero_bytes(v ^ 0x2020202020202020ull) & 0x8080808080808080ull;
                if ((other & 0x80) == 0) {
                    p += other == 0 ? 8 : marked_offset(other);
                    continue;
                }
            }
        }
        auto c = static_cast<unsigned char>(*p++);
        if (c > ' ') {
            *write++ = static_cast<char>(c);
            run = false;
        } else if (c == ' ' || c == '\t') {
            if (!run && write != out) *write++ = ' ';
            run = true;
        }
    }
    auto length = static_cast<std::size_t>(write - out);
    if (buffered) std::memcpy(s.data(), out, length);
    s.resize(length);
}

void REMOVESP(std::string& s) {
    std::size_t k = 0;
    for (char c : s)
        if (static_cast<unsigned char>(c) > 32) s[k++] = c;
    s.resize(k);
}

void REMOVEBKSL(std::string& s) {
    left_adjust(s);
    std::size_t n = trimmed_length(s);
    std::size_t k = 0;
    bool escaped = false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (escaped) {
            s[k++] = c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else {
            s[k++] = c;
        }
    }
    s.resize(k);
    left_adjust(s);
}

void SPLIT(std::string& str, std::string_view delimset, std::string& before, char* sep) {
    COMPACT(str);
    std::size_t n = trimmed_length(str);
    if (n == 0) return;
    std::array<bool, 256> is_delim{};
    for (char d : delimset) is_delim[static_cast<unsigned char>(d)] = true;
    auto delimiter = [&](char c) { return is_delim[static_cast<unsigned char>(c)]; };
    // The field is the text before the first delimiter that no backslash
    // escapes; backslashes and the characters they escape stay in it, so it
    // is a prefix of the text.
    std::size_t i = 0;
    while (i < n && !delimiter(str[i])) i += str[i] == '\\' ? 2 : 1;
    if (i >= n) {
        before.assign(str, 0, n);
        str.clear();
        return;
    }
    before.assign(str, 0, i);
    std::size_t rest = i + 1;
    char found = str[i];
    if (found == ' ') {
        // A blank next to another delimiter belongs to that delimiter.
        char d = i + 1 < str.size() ? str[i + 1] : ' ';
        if (delimiter(d)) {
            rest = i + 2;
            found = d;
        }
    }
    if (sep) *sep = found;
    str.erase(0, rest);
    left_adjust(str);
}

namespace {

// A character that keeps a text from being plain: a control character or
// a backslash.
bool is_special(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\\'; }

#if defined(__SSE2__)
// is_special for sixteen bytes, one bit each: a byte below 0x20 is its own
// minimum with 0x1F.
unsigned special_bits(__m128i v) {
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
}
#endif

}  // namespace

bool is_plain_text(std::string_view s) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time; the last sixteen may overlap the ones before.
    if (s.size() >= 16) {
        auto special = [](const char* p) { return special_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); };
        for (; i + 16 <= s.size(); i += 16)
            if (special(s.data() + i) != 0) return false;
        return i == s.size() || special(s.data() + s.size() - 16) == 0;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, s.data() + i, sizeof v);
            // A byte below 0x20 has its top three bits clear.
            if ((zero_bytes(v & 0xE0E0E0E0E0E0E0E0ull) | zero_bytes(v ^ 0x5C5C5C5C5C5C5C5Cull)) != 0)
                return false;
        }
    }
    for (; i < s.size(); ++i)
        if (is_special(s[i])) return false;
    return true;
}

LineScan scan_line(std::string_view s) {
    const std::size_t n = s.size();
    LineScan r{n, n, true};
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, up to the chunk that holds the "!"; the last
    // sixteen may overlap the ones before, whose bits are shifted out.
    if (n >= 16) {
        for (; i < n; i += 16) {
            std::size_t at = std::min(i, n - 16);
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
            auto bits = [i, at](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)) >> (i - at); };
            unsigned special = special_bits(v) >> (i - at);
            unsigned bang = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('!')));
            unsigned quote = bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
            unsigned before = bang != 0 ? (1u << std::countr_zero(bang)) - 1 : ~0u;
            if ((special & before) != 0) r.plain = false;
            if ((quote & before) != 0 && r.quote == n) r.quote = i + static_cast<std::size_t>(std::countr_zero(quote));
            if (bang != 0) {
                r.comment = i + static_cast<std::size_t>(std::countr_zero(bang));
                break;
            }
        }
        r.quote = std::min(r.quote, r.comment);
        return r;
    }
#endif
    for (; i < n && s[i] != '!'; ++i) {
        if (is_special(s[i])) r.plain = false;
        if (s[i] == '"' && r.quote == n) r.quote = i;
    }
    r.comment = i;
    r.quote = std::min(r.quote, r.comment);
    return r;
}

bool cut_field(std::string_view& str, char delimiter, std::string_view& before) {
    std::size_t n = trimmed_length(str);
    if (n == 0) return false;
    // A compact text has no blank next to another, so the rule for a blank
    // beside a delimiter never applies to a single delimiter.
    std::size_t i = 0;
    while (i < n && str[i] != delimiter) i += str[i] == '\\' ? 2 : 1;
    if (i >= n) {
        before = str.substr(0, n);
        str = {};
        return true;
    }
    before = str.substr(0, i);
    str.remove_prefix(i + 1);
    std::size_t first = str.find_first_not_of(' ');
    str.remove_prefix(first == std::string_view::npos ? str.size() : first);
    return true;
}

int PARSE(std::string_view str, std::string_view delimset, std::span<std::string> args) {
    for (std::string& a : args) a.clear();
    // Fields between blanks of a text without tabs, control characters and
    // backslashes (a variable line, a keyword line): compacting only merges
    // runs of blanks there, no delimiter is escaped and no field changes,
    // so the fields are the words as they stand.
    if (delimset == " " && is_plain_text(str)) {
        std::size_t nfields = 0, at = 0;
        while (nfields < args.size()) {
            std::size_t start = str.find_first_not_of(' ', at);
            if (start == std::string_view::npos) break;
            at = std::min(str.find(' ', start), str.size());
            args[nfields++].assign(str.substr(start, at - start));
        }
        return static_cast<int>(nfields);
    }
    thread_local std::string work;
    work.assign(str);
    COMPACT(work);
    int nfields = 0;
    while (!is_blank(work) && static_cast<std::size_t>(nfields) < args.size()) {
        std::string& field = args[static_cast<std::size_t>(nfields++)];
        SPLIT(work, delimset, field);
        REMOVEBKSL(field);
    }
    return nfields;
}

bool is_plain_upper(std::string_view s) {
    static constexpr std::array<bool, 256> CHANGED = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = changed_by_case_or_blanks(static_cast<unsigned char>(c));
        return t;
    }();
    for (char c : s)
        if (CHANGED[static_cast<unsigned char>(c)]) return false;
    return true;
}

void UPPERCASE(std::string_view str, std::string& out) {
    std::size_t n = trimmed_length(str);
    out.assign(str.substr(0, n));
    // Every letter a to z becomes a capital up to the first quote.
    auto c = out.begin();
    for (; c != out.end() && *c != '\'' && *c != '"'; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
    char quote = 0;
    for (; c != out.end(); ++c) {
        if (quote == 0 && (*c == '\'' || *c == '"')) {
            quote = *c;
        } else if (quote != 0) {
            if (*c == quote) quote = 0;
        } else if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 32);
        }
    }
}

std::string UPPERCASE(std::string_view str) {
    std::string out;
    UPPERCASE(str, out);
    return out;
}

}  // namespace strings
