// A small structural check of an SVG picture, shared by the picture tests
// and the fuzz target: tags balanced, only characters XML 1.0 allows,
// entities known, every number of a coordinate attribute finite.
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace svg_check {

// The length of the well-formed UTF-8 sequence of an XML 1.0 character at
// s[i], or 0.
inline std::size_t xml_char(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned c = b(0);
    // Below 0x80 only tab, line feed, carriage return and the bytes from 0x20 up pass; every other
    // control byte gives 0.
    if (c < 0x80) return c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D ? 1 : 0;
    // The lead byte fixes the length: 0xC0 and up two bytes, 0xE0 and up three, 0xF0 and up four;
    // a lone continuation byte (0x80 to 0xBF) gives 0.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 this gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    unsigned long cp = c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(k) & 0x3F);
    }
    // The least code point each length may carry, so overlong forms fail: C0 80 decodes to 0,
    // below 0x80.
    static constexpr unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    bool ok = cp >= least[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
    return ok ? n : 0;
}

// Only these five named entities pass, so a character reference such as "&#38;" is reported as
// unknown.
inline bool known_entity(std::string_view s, std::size_t amp) {
    for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
        if (s.substr(amp, e.size()) == e) return true;
    return false;
}

// Every number in the value of a coordinate attribute is finite.
inline bool finite_numbers(std::string_view v) {
    // Drops "rotate(" and the last character, leaving the numbers between the parentheses.
    if (v.substr(0, 7) == "rotate(") v = v.substr(7, v.size() - 8);
    for (std::size_t i = 0; i < v.size();) {
        std::size_t end = v.find_first_of(" ,", i);
        if (end == std::string_view::npos) end = v.size();
        std::string_view token = v.substr(i, end - i);
        double x = 0;
        auto r = std::from_chars(token.data(), token.data() + token.size(), x);
        // from_chars also accepts "inf", "nan" and exponents, so the character check limits each
        // token to signs, digits and points. An empty token, from two separators in a row, fails.
        if (token.empty() || r.ec != std::errc() || r.ptr != token.data() + token.size() || !std::isfinite(x) ||
            token.find_first_not_of("-0123456789.") != std::string_view::npos)
            return false;
        i = end + 1;
    }
    return true;
}

inline bool numeric_attribute(std::string_view name) {
    for (std::string_view n : {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height", "viewBox",
                               "font-size", "stroke-width", "points", "stroke-dasharray", "stroke-dashoffset", "transform"})
        if (name == n) return true;
    return false;
}

// Checks the attributes of one tag (the text between its name and its
// end); returns a problem or "".
inline std::string check_attributes(std::string_view tag) {
    for (std::size_t i = 0;;) {
        std::size_t eq = tag.find('=', i);
        if (eq == std::string_view::npos) return "";
        // With no blank before the '=', find_last_of gives npos, and npos + 1 wraps to 0, so the
        // name starts at the start of the tag.
        std::size_t start = tag.find_last_of(' ', eq) + 1;
        std::string_view name = tag.substr(start, eq - start);
        if (eq + 1 >= tag.size() || tag[eq + 1] != '"') return "attribute " + std::string(name) + " not quoted";
        std::size_t close = tag.find('"', eq + 2);
        if (close == std::string_view::npos) return "attribute " + std::string(name) + " not closed";
        std::string_view value = tag.substr(eq + 2, close - eq - 2);
        if (value.find('<') != std::string_view::npos) return "'<' in attribute " + std::string(name);
        // "100%" is the one non-numeric value let through for these names.
        if (numeric_attribute(name) && value != "100%" && !finite_numbers(value))
            return "attribute " + std::string(name) + "=\"" + std::string(value) + "\" holds a number that is not finite";
        i = close + 1;
    }
}

// "" when the picture passes, else what is wrong.
inline std::string problem(std::string_view svg) {
    // First pass, over every byte: each must begin an XML character, and each '&' must begin a
    // known entity, inside tags and out.
    for (std::size_t i = 0; i < svg.size();) {
        std::size_t n = xml_char(svg, i);
        if (n == 0) return "byte " + std::to_string(i) + " is not an XML 1.0 character";
        if (svg[i] == '&' && !known_entity(svg, i)) return "unknown entity at byte " + std::to_string(i);
        i += n;
    }
    std::vector<std::string> open;
    bool root = false;
    // Second pass, over tags only; text between tags was checked by the first pass alone.
    for (std::size_t i = svg.find('<'); i != std::string_view::npos; i = svg.find('<', i)) {
        std::size_t end = svg.find('>', i);
        if (end == std::string_view::npos) return "a tag is not closed";
        std::string_view tag = svg.substr(i + 1, end - i - 1);
        i = end + 1;
        // A processing instruction such as the XML declaration opens no element.
        if (tag.substr(0, 1) == "?") continue;
        if (tag.substr(0, 1) == "/") {
            // A closing tag must name the innermost open element.
            if (open.empty() || open.back() != tag.substr(1)) return "</" + std::string(tag.substr(1)) + "> unmatched";
            open.pop_back();
            continue;
        }
        bool empty = !tag.empty() && tag.back() == '/';
        std::string name(tag.substr(0, tag.find_first_of(" /")));
        // With nothing open, only the first tag may start an element, and it must be svg; anything
        // opened after the root closes fails.
        if (open.empty() && (root || name != "svg")) return "content outside the svg element";
        root = true;
        if (std::string p = check_attributes(tag); !p.empty()) return p;
        if (!empty) open.push_back(name);
    }
    if (!root) return "no svg element";
    return open.empty() ? "" : "<" + open.back() + "> not closed";
}

}  // namespace svg_check
