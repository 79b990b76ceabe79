// Texts of the picture: XML-safe text, colours, and text widths.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "plot.h"

namespace plot {

namespace {

// Decodes the UTF-8 sequence at s[i]: its length, with the code point in
// `cp`, or 0 for a byte that begins no well-formed sequence (a stray or
// missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char c = byte(0);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < SMALLEST[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// The characters XML 1.0 allows, less the C0 controls a label cannot mean.
bool xml_allowed(char32_t cp) {
    return (cp >= 0x20 && cp <= 0xD7FF && cp != 0x7F) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The SVG colour names, in alphabetical order.
const std::string_view SVG_COLOURS[] = {
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black",
    "blanchedalmond", "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse",
    "chocolate", "coral", "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan",
    "darkgoldenrod", "darkgray", "darkgreen", "darkgrey", "darkkhaki", "darkmagenta",
    "darkolivegreen", "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen",
    "darkslateblue", "darkslategray", "darkslategrey", "darkturquoise", "darkviolet", "deeppink",
    "deepskyblue", "dimgray", "dimgrey", "dodgerblue", "firebrick", "floralwhite", "forestgreen",
    "fuchsia", "gainsboro", "ghostwhite", "gold", "goldenrod", "gray", "green", "greenyellow",
    "grey", "honeydew", "hotpink", "indianred", "indigo", "ivory", "khaki", "lavender",
    "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral", "lightcyan",
    "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink", "lightsalmon",
    "lightseagreen", "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue",
    "lightyellow", "lime", "limegreen", "linen", "magenta", "maroon", "mediumaquamarine",
    "mediumblue", "mediumorchid", "mediumpurple", "mediumseagreen", "mediumslateblue",
    "mediumspringgreen", "mediumturquoise", "mediumvioletred", "midnightblue", "mintcream",
    "mistyrose", "moccasin", "navajowhite", "navy", "oldlace", "olive", "olivedrab", "orange",
    "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise", "palevioletred",
    "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "purple", "red", "rosybrown",
    "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen", "seashell", "sienna", "silver",
    "skyblue", "slateblue", "slategray", "slategrey", "snow", "springgreen", "steelblue", "tan",
    "teal", "thistle", "tomato", "turquoise", "violet", "wheat", "white", "whitesmoke", "yellow",
    "yellowgreen",
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The drawn font's metrics: ADVANCES by WIDTH_BLOCKS, KERN_PAIRS.
#include "font_widths.inc"

constexpr char32_t REPLACEMENT = 0xFFFD;  // what xml_text() draws for a character it cannot keep

// The advance of a character in font units: the font's own where the table
// holds it; the font's widest glyph for any other, which another font may
// draw (no narrower than the real glyph).
unsigned advance(char32_t cp) {
    for (const WidthBlock& b : WIDTH_BLOCKS)
        if (cp >= b.first && cp <= b.last) {
            unsigned short units = ADVANCES[b.offset + (cp - b.first)];
            return units == MISSING_GLYPH ? WIDEST_ADVANCE : units;
        }
    return WIDEST_ADVANCE;
}

// The font's kerning of two characters drawn side by side, in font units.
int kerning(char32_t left, char32_t right) {
    if (left > 0xFFFF || right > 0xFFFF) return 0;
    KernPair key{static_cast<char16_t>(left), static_cast<char16_t>(right), 0};
    auto before = [](const KernPair& a, const KernPair& b) {
        return a.left != b.left ? a.left < b.left : a.right < b.right;
    };
    const KernPair* p = std::lower_bound(std::begin(KERN_PAIRS), std::end(KERN_PAIRS), key, before);
    return p != std::end(KERN_PAIRS) && p->left == key.left && p->right == key.right ? p->units : 0;
}

// A combining mark: drawn over the character before it, which kerns with
// the character after it.
bool combining(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

// Characters of Latin or no particular script that the font draws. A text
// of these alone is drawn as one run of the font, kerned all along; a
// Greek or Cyrillic letter, or a character of another font, starts a new
// run, and no kerning is done across runs. (A combining mark may stop the
// kerning of the characters around it.)
bool one_run(char32_t cp) {
    constexpr std::pair<char32_t, char32_t> LATIN_AND_COMMON[] = {
        {0x0020, 0x007E}, {0x00A0, 0x024F}, {0x2000, 0x20CF}, {0x2190, 0x22FF}, {0x25A0, 0x25FF}};
    for (auto [first, last] : LATIN_AND_COMMON)
        if (cp >= first && cp <= last) return advance(cp) != WIDEST_ADVANCE;
    return false;
}

}  // namespace

std::string xml_text(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t n = decode(s, i, cp);
        if (n == 0 || !xml_allowed(cp)) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            i += n == 0 ? 1 : n;
            continue;
        }
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

bool is_svg_colour(std::string_view s) {
    if (!s.empty() && s[0] == '#') {
        std::string_view hex = s.substr(1);
        return (hex.size() == 3 || hex.size() == 6) &&
               hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    }
    return std::binary_search(std::begin(SVG_COLOURS), std::end(SVG_COLOURS), lower(s));
}

std::string svg_colour(std::string_view s) { return s[0] == '#' ? std::string(s) : lower(s); }

double text_width(std::string_view s) {
    // Kerning that widens is counted always; kerning that narrows only where
    // the whole text is one run, so that the width is never less than drawn.
    long units = 0, widening = 0, narrowing = 0;
    bool plain = true;
    char32_t before = 0;  // the last character that is no combining mark
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t n = decode(s, i, cp);
        if (n == 0 || !xml_allowed(cp)) cp = REPLACEMENT;
        i += n == 0 ? 1 : n;
        units += advance(cp);
        plain = plain && one_run(cp);
        if (combining(cp)) continue;
        int k = before ? kerning(before, cp) : 0;
        (k > 0 ? widening : narrowing) += k;
        before = cp;
    }
    return static_cast<double>(units + widening + (plain ? narrowing : 0)) / FONT_UNITS;
}

std::string minus_sign(std::string_view number) {
    if (number.empty() || number[0] != '-') return std::string(number);
    return "\xE2\x88\x92" + std::string(number.substr(1));
}

std::string shown_label(std::string_view label) {
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '\\' && i + 1 < label.size() && label[i + 1] == '"') continue;
        out += label[i];
    }
    return out;
}

namespace {

// Where a label may be cut: the end of one line and the start of the next.
struct Cut {
    std::size_t end, next;
};

// The label's cuts, in order: at a run of blanks (dropped), and after a
// hyphen, a middle dot or a closing parenthesis (kept on the first line),
// each leaving text on both sides.
std::vector<Cut> label_cuts(std::string_view label) {
    constexpr std::string_view MIDDLE_DOT = "\xC2\xB7";
    std::vector<Cut> cuts;
    for (std::size_t i = 0; i < label.size(); ++i) {
        std::size_t end = 0, next = 0;
        if (label[i] == ' ') {
            end = i;
            next = label.find_first_not_of(' ', i);
        } else if (label[i] == '-' || label[i] == ')' || label.substr(i, 2) == MIDDLE_DOT) {
            end = next = i + (label[i] == '-' || label[i] == ')' ? 1 : 2);
            next = label.find_first_not_of(' ', next);
        } else {
            continue;
        }
        while (end > 0 && label[end - 1] == ' ') --end;
        if (end == 0 || next == std::string_view::npos) continue;
        if (!cuts.empty() && cuts.back().next >= next) continue;  // the same place
        cuts.push_back({end, next});
        i = next - 1;
    }
    return cuts;
}

}  // namespace

std::vector<std::string> wrap_label(std::string_view label, int lines) {
    // Every choice of one or two cuts is tried while there are few cuts;
    // a label with more (a paragraph, not a label) is cut once at most.
    constexpr std::size_t MOST_PAIRS = 64;
    std::vector<Cut> cuts = label_cuts(label);
    std::vector<std::string> best{std::string(label)};
    double narrowest = text_width(label);
    auto part = [&](std::size_t from, std::size_t to) { return label.substr(from, to - from); };
    auto consider = [&](std::vector<std::string_view> parts) {
        double widest = 0.0;
        for (std::string_view s : parts) widest = std::max(widest, text_width(s));
        if (!(widest < narrowest)) return;
        narrowest = widest;
        best.assign(parts.begin(), parts.end());
    };
    if (lines < 2) return best;
    for (const Cut& a : cuts) consider({part(0, a.end), part(a.next, label.size())});
    if (lines < 3 || cuts.size() > MOST_PAIRS) return best;
    for (std::size_t i = 0; i < cuts.size(); ++i)
        for (std::size_t j = i + 1; j < cuts.size(); ++j)
            consider({part(0, cuts[i].end), part(cuts[i].next, cuts[j].end), part(cuts[j].next, label.size())});
    return best;
}

}  // namespace plot
