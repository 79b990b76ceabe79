// Reading a diagram file back by its columns, and drawing its levels.
#include "plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace plot {

namespace {

constexpr std::string_view MASS_ERROR = " *** ERROR! Mass defect";

// Strips only spaces, not tabs; an empty or all-space field gives an empty view, so the caller's
// empty check catches it.
std::string_view trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A number field: its value, or NaN for "NaN" and asterisks, or infinity.
// Returns false when the field holds none of these.
bool read_field(std::string_view field, double& value, std::string& problem) {
    // Fixed columns pad numbers with blanks, so the field is trimmed before it is matched.
    field = trim(field);
    if (field.empty()) return false;
    // A field made only of asterisks (a number too wide for its columns) is read as NaN and
    // flagged, not refused.
    if (field.find_first_not_of('*') == std::string_view::npos) {
        value = std::nan("");
        problem = "does not fit its columns";
        return true;
    }
    if (field == "NaN") {
        value = std::nan("");
        problem = "is NaN";
        return true;
    }
    // Only these exact spellings are caught here; any other text goes on to the converter below.
    for (std::string_view inf : {"Infinity", "Inf", "-Infinity", "-Inf"}) {
        if (field == inf) {
            value = field[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            problem = "is infinite";
            return true;
        }
    }
    // The converter drops a zero before the point where it does not fit
    // ("-.5"); give it back for the conversion.
    std::string text(field);
    // For example ".5" becomes "0.5" and "-.5" becomes "-0.5" before conversion.
    if (text[0] == '.' || text.compare(0, 2, "-.") == 0) text.insert(text[0] == '-' ? 1 : 0, "0");
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be consumed, so "1.5x" is refused; std::from_chars also takes no
    // leading '+'.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    // An empty problem tells the caller the value is an ordinary number.
    problem.clear();
    return true;
}

// Every coordinate and size in the SVG goes through this one-decimal form, e.g. 12.345 becomes
// "12.3".
std::string format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Number of characters (UTF-8 code points) a text shows.
std::size_t shown_length(std::string_view s) {
    // Counts each byte that is not a continuation byte (10xxxxxx), so a two-byte "é" counts as one
    // character.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Round steps for the axis: 1, 2, 2.5 or 5 times a power of ten.
double nice_step(double range) {
    // Aims at about six intervals: a range of 13 gives raw 2.17, mag 1, and the first factor with
    // f*mag >= raw is 2.5. The range must be above zero, which render_svg ensures by widening a
    // flat range.
    double raw = range / 6.0;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (f * mag >= raw) return f * mag;
    return 10.0 * mag;
}

// Lower-case named colours, searched linearly by is_svg_colour after the input is lowered.
const std::string_view SVG_COLOURS[] = {
    "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige", "bisque", "black",
    "blanchedalmond", "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse",
    "chocolate", "coral", "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan",
    "darkgoldenrod", "darkgray", "darkgreen", "darkgrey", "darkkhaki", "darkmagenta",
    "darkolivegreen", "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen",
    "darkslateblue", "darkslategray", "darkslategrey", "darkturquoise", "darkviolet", "deeppink",
    "deepskyblue", "dimgray", "dimgrey", "dodgerblue", "firebrick", "floralwhite", "forestgreen",
    "fuchsia", "gainsboro", "ghostwhite", "gold", "goldenrod", "gray", "grey", "green",
    "greenyellow", "honeydew", "hotpink", "indianred", "indigo", "ivory", "khaki", "lavender",
    "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral", "lightcyan",
    "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink", "lightsalmon",
    "lightseagreen", "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue",
    "lightyellow", "lime", "limegreen", "linen", "magenta", "maroon", "mediumaquamarine",
    "mediumblue", "mediumorchid", "mediumpurple", "mediumseagreen", "mediumslateblue",
    "mediumspringgreen", "mediumturquoise", "mediumvioletred", "midnightblue", "mintcream",
    "mistyrose", "moccasin", "navajowhite", "navy", "oldlace", "olive", "olivedrab", "orange",
    "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise", "palevioletred",
    "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "purple", "red",
    "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen", "seashell",
    "sienna", "silver", "skyblue", "slateblue", "slategray", "slategrey", "snow", "springgreen",
    "steelblue", "tan", "teal", "thistle", "tomato", "turquoise", "violet", "wheat", "white",
    "whitesmoke", "yellow", "yellowgreen",
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string describe(const Level& l) {
    return "line " + std::to_string(l.line) + " (" + std::string(trim(l.type)) + " \"" + l.label + "\")";
}

}  // namespace

// A '#' form needs exactly 3 or 6 hex digits of either case; names are matched without regard to
// case.
bool is_svg_colour(std::string_view s) {
    if (!s.empty() && s[0] == '#') {
        std::string_view hex = s.substr(1);
        return (hex.size() == 3 || hex.size() == 6) &&
               hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    }
    // Lowers only ASCII letters; the name list holds no other letters.
    std::string l = lower(s);
    return std::find(std::begin(SVG_COLOURS), std::end(SVG_COLOURS), l) != std::end(SVG_COLOURS);
}

// Escapes the five XML special characters and replaces bytes that are not valid UTF-8 with U+FFFD,
// so that any label, title or unit can be placed in the SVG.
std::string xml_text(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The length of a valid UTF-8 sequence starting here, or 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Refuses a sequence cut off by the end of the text, the lead bytes C0 and C1, and any
        // lead byte above F4.
        if (n > 1 && (i + n > s.size() || c == 0xC0 || c == 0xC1 || c > 0xF4)) n = 0;
        // Every byte after the lead must be a continuation byte; otherwise only the lead byte is
        // replaced and the scan resumes at the next byte.
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) n = 0;
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no UTF-8
            ++i;
            continue;
        }
        if (n == 1) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // Control characters other than tab, and DEL, become '?', since XML 1.0 does not allow
            // most of them.
            default: out += (c < 0x20 && c != '\t') || c == 0x7F ? '?' : static_cast<char>(c);
            }
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

// A record has its type in columns 1-2, position in 3-8, energy in 9-18, a blank, a blank and a
// quote in 19-21, and the label from column 22, then five blanks and the colour. Lines are
// numbered from 1 for messages.
std::vector<Level> read_diagram(std::string_view text, std::vector<std::string>& warnings) {
    std::vector<Level> levels;
    bool after_record = false;
    int number = 0;
    // A last line without a newline is still read, and a final newline adds no empty line because
    // start then equals the size.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Drops the carriage return of a CRLF line so that the column checks line up.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.substr(0, MASS_ERROR.size()) == MASS_ERROR) {
            // Only a marker that directly follows a record marks it; a marker after another marker
            // or after a copied line marks nothing.
            if (after_record) levels.back().unbalanced = true;
            after_record = false;
            continue;
        }
        after_record = false;
        // Lines that do not have the record layout are skipped without a warning, but they still
        // clear after_record.
        if (line.size() < 22 || line.substr(18, 3) != "  \"") continue;  // a copied line

        // The label ends at the last quote that ends the line or is followed
        // by the five blanks before the colour.
        std::size_t close = std::string_view::npos;
        // Searches backward from the last quote and stops above index 20, so the opening quote is
        // never taken as the closing one and a label may itself hold quotes; an empty label ""
        // closes at index 21.
        for (std::size_t q = line.rfind('"'); q != std::string_view::npos && q > 20; q = line.rfind('"', q - 1)) {
            std::string_view rest = line.substr(q + 1);
            if (rest.empty() || rest.substr(0, 5) == "     ") {
                close = q;
                break;
            }
        }
        if (close == std::string_view::npos)
            throw ReadError("line " + std::to_string(number) + ": the record's label has no closing quote");

        Level l;
        l.line = number;
        l.type = std::string(line.substr(0, 2));
        l.label = std::string(line.substr(21, close - 21));
        // Whatever follows the five blanks is the colour; the min keeps substr in range when the
        // line ends at the quote, giving an empty colour.
        l.colour = std::string(trim(line.substr(std::min(close + 1 + 5, line.size()))));
        // The energy is kept as written so that the picture shows the file's own digits.
        l.energy_text = std::string(trim(line.substr(8, 10)));
        std::string position_problem, energy_problem;
        // A field that is no number at all stops the whole read with ReadError, while NaN,
        // infinity and asterisks only mark the level as not drawn.
        if (!read_field(line.substr(2, 6), l.position, position_problem))
            throw ReadError("line " + std::to_string(number) + ": columns 3-8 hold no number");
        if (!read_field(line.substr(8, 10), l.energy, energy_problem))
            throw ReadError("line " + std::to_string(number) + ": columns 9-18 hold no number");
        if (!position_problem.empty() || !energy_problem.empty()) {
            l.drawable = false;
            // When both fields have a problem, only the energy's is named in the warning.
            warnings.push_back(describe(l) + ": " +
                               (energy_problem.empty() ? "position " + position_problem
                                                       : "energy " + energy_problem) +
                               "; not drawn");
        }
        levels.push_back(std::move(l));
        after_record = true;
    }
    return levels;
}

// Returns the SVG as separate lines; levels that are not drawable are left out of the scales and
// the picture, and each colour that is not usable adds a warning.
std::vector<std::string> render_svg(const std::vector<Level>& levels, const Options& options,
                                    std::vector<std::string>& warnings) {
    constexpr double FONT = 12.0, CHAR_WIDTH = 7.2, HEIGHT = 420.0;
    std::vector<const Level*> shown;
    for (const Level& l : levels)
        if (l.drawable) shown.push_back(&l);
    // The legend and its extra height appear only when a drawn level is unbalanced.
    bool any_unbalanced = std::any_of(shown.begin(), shown.end(), [](const Level* l) { return l->unbalanced; });

    // Horizontal scale: one column per unit of position, wide enough for the
    // widest text.
    double pmin = 0, pmax = 0, emin = 0, emax = 1, widest = 0;
    // With no drawable level the scales keep their defaults: position 0 and energies 0 to 1.
    if (!shown.empty()) {
        pmin = pmax = shown[0]->position;
        emin = emax = shown[0]->energy;
    }
    for (const Level* l : shown) {
        pmin = std::min(pmin, l->position);
        pmax = std::max(pmax, l->position);
        emin = std::min(emin, l->energy);
        emax = std::max(emax, l->energy);
        widest = std::max({widest, CHAR_WIDTH * static_cast<double>(shown_length(l->label)),
                           CHAR_WIDTH * static_cast<double>(l->energy_text.size())});
    }
    // A column is at least 90 px wide, or the widest text plus 20 px.
    double unit = std::max(90.0, widest + 20.0);
    // Caps the span of positions at 6000 px, but never below 10 px per unit: positions 0 to 100 at
    // 90 px would need 9000 px, so the unit becomes 60.
    if (pmax - pmin > 0 && (pmax - pmin) * unit > 6000.0) unit = std::max(6000.0 / (pmax - pmin), 10.0);
    // The bar's half width is 30% of a unit, kept within 15 to 45 px: a 90 px unit gives 27.
    double half_bar = std::clamp(unit * 0.3, 15.0, 45.0);
    // The margin beside the outer columns is wide enough for the widest text, not just the bar.
    double half_text = std::max(half_bar, widest / 2.0);

    // Equal energies get a range of 2 so that nice_step and y_of never divide by zero.
    if (emax - emin < 1e-9) {
        emin -= 1.0;
        emax += 1.0;
    }
    double step = nice_step(emax - emin);
    // The axis ends are rounded outward to multiples of the step: energies -3.2 to 10 with step
    // 2.5 give -5 to 10.
    double lo = std::floor(emin / step) * step, hi = std::ceil(emax / step) * step;
    // The title takes 30 px more at the top.
    double top = 40.0 + (options.title.empty() ? 0.0 : 30.0);
    double left = 90.0;
    auto x_of = [&](double p) { return left + 20.0 + half_text + (p - pmin) * unit; };
    // Screen y grows downward: hi maps to top and lo to top plus HEIGHT.
    auto y_of = [&](double e) { return top + (hi - e) / (hi - lo) * HEIGHT; };

    // Text places: in each column, top to bottom, a label above its bar and
    // the energy below it. A text that would overlap the text before it is
    // pushed down, and past any bar of the column it would cross, so that no
    // two texts and no text and bar overlap.
    constexpr double ASCENT = 10.0, DESCENT = 3.0, BAR = 2.0, GAP = 1.0;
    struct Texts {
        double label_y, energy_y;
    };
    std::map<const Level*, Texts> place;
    // Columns are keyed by the exact position value, so levels with equal positions share one
    // column of texts.
    std::map<double, std::vector<const Level*>> columns;
    for (const Level* l : shown) columns[l->position].push_back(l);
    double lowest = top + HEIGHT;
    for (auto& [position, column] : columns) {
        // Falling energy is top to bottom on screen; the stable sort keeps file order for equal
        // energies.
        std::stable_sort(column.begin(), column.end(),
                         [](const Level* a, const Level* b) { return a->energy > b->energy; });
        std::vector<double> bars;
        for (const Level* l : column) bars.push_back(y_of(l->energy));
        // Starting far above the picture lets the first text stand where it wants.
        double cursor = -1e300;  // the bottom of the text placed last
        auto put = [&](double wanted) {
            // A text occupies its baseline y from y-ASCENT to y+DESCENT and must start a GAP below
            // the bottom of the text placed before it.
            double y = std::max(wanted, cursor + GAP + ASCENT);
            for (bool moved = true; moved;) {
                moved = false;
                for (double b : bars)
                    if (y - ASCENT < b + BAR + GAP && y + DESCENT > b - BAR - GAP) {
                        y = b + BAR + GAP + ASCENT;
                        moved = true;
                    }
            }
            cursor = y + DESCENT;
            // The lowest baseline of all columns sets where the legend and the bottom edge go.
            lowest = std::max(lowest, y);
            return y;
        };
        for (const Level* l : column) {
            double y = y_of(l->energy);
            // The label's descent ends just above the bar, and the energy's ascent starts just
            // below it.
            double label_y = put(y - BAR - GAP - DESCENT);
            double energy_y = put(y + BAR + GAP + ASCENT);
            place[l] = {label_y, energy_y};
        }
    }

    double width = x_of(pmax) + half_text + 30.0;
    double legend_y = lowest + 40.0;
    double height = legend_y + (any_unbalanced ? 30.0 : 0.0);

    std::vector<std::string> svg;
    auto f = [](double v) { return format(v); };
    svg.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    svg.push_back("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + f(width) + "\" height=\"" +
                  f(height) + "\" viewBox=\"0 0 " + f(width) + " " + f(height) +
                  "\" font-family=\"sans-serif\" font-size=\"" + f(FONT) + "\">");
    svg.push_back("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>");
    if (!options.title.empty())
        svg.push_back("<text x=\"" + f(width / 2) + "\" y=\"30.0\" text-anchor=\"middle\" font-size=\"16.0\">" +
                      xml_text(options.title) + "</text>");

    // The y axis with its ticks and unit.
    svg.push_back("<g stroke=\"black\" stroke-width=\"1\">");
    svg.push_back("<line x1=\"" + f(left) + "\" y1=\"" + f(y_of(hi)) + "\" x2=\"" + f(left) + "\" y2=\"" +
                  f(y_of(lo)) + "\"/>");
    // The number of tick intervals; lround absorbs rounding error in the division.
    int ticks = static_cast<int>(std::lround((hi - lo) / step));
    for (int k = 0; k <= ticks; ++k) {
        double y = y_of(lo + k * step);
        svg.push_back("<line x1=\"" + f(left - 5) + "\" y1=\"" + f(y) + "\" x2=\"" + f(left) + "\" y2=\"" + f(y) + "\"/>");
    }
    svg.push_back("</g>");
    for (int k = 0; k <= ticks; ++k) {
        double value = lo + k * step;
        char text[40];
        // Enough decimals to show the step: 0.5 gives 1 and 0.02 gives 2; a step of 1 or more
        // shows whole numbers.
        int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        // A value within a millionth of a step of zero is printed as 0, so "-0" never appears.
        std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value) < step / 1e6 ? 0.0 : value);
        svg.push_back("<text x=\"" + f(left - 8) + "\" y=\"" + f(y_of(value) + 4) + "\" text-anchor=\"end\">" +
                      text + "</text>");
    }
    double mid = y_of((lo + hi) / 2);
    svg.push_back("<text x=\"20.0\" y=\"" + f(mid) + "\" text-anchor=\"middle\" transform=\"rotate(-90 20.0 " +
                  f(mid) + ")\">" + xml_text(options.unit) + "</text>");

    // Colours: SVG colours as given, anything else black.
    std::map<const Level*, std::string> colour;
    // Named and hex colours are both lowered; an empty colour is black without a warning.
    for (const Level* l : shown) {
        if (l->colour.empty()) {
            colour[l] = "black";
        } else if (is_svg_colour(l->colour)) {
            colour[l] = lower(l->colour);
        } else {
            colour[l] = "black";
            warnings.push_back(describe(*l) + ": colour \"" + l->colour + "\" is not an SVG colour; drawn in black");
        }
    }

    // Pathways: a dashed line into each level whose position is greater
    // than that of the level before it; a level not drawn ends a pathway.
    const Level* previous = nullptr;
    // Walks all levels in file order, not just the drawn ones, so that a level that is not drawn
    // breaks the pathway.
    for (const Level& l : levels) {
        if (!l.drawable) {
            previous = nullptr;
            continue;
        }
        // The line runs from the right end of the previous bar to the left end of this one, in
        // this level's colour; a level at an equal or lower position gets no line but still
        // becomes the previous one.
        if (previous && l.position > previous->position)
            svg.push_back("<line x1=\"" + f(x_of(previous->position) + half_bar) + "\" y1=\"" +
                          f(y_of(previous->energy)) + "\" x2=\"" + f(x_of(l.position) - half_bar) + "\" y2=\"" +
                          f(y_of(l.energy)) + "\" stroke=\"" + colour[&l] +
                          "\" stroke-width=\"1.5\" stroke-dasharray=\"5,4\"/>");
        previous = &l;
    }

    // The levels: bar, label above, energy below, and the mark of a system
    // that is not stoichiometrically equivalent to the base.
    for (const Level* l : shown) {
        double x = x_of(l->position), y = y_of(l->energy);
        // Every drawn level was given its text places in the column pass above.
        const Texts& t = place[l];
        svg.push_back("<line x1=\"" + f(x - half_bar) + "\" y1=\"" + f(y) + "\" x2=\"" + f(x + half_bar) +
                      "\" y2=\"" + f(y) + "\" stroke=\"" + colour[l] + "\" stroke-width=\"4\"/>");
        svg.push_back("<text x=\"" + f(x) + "\" y=\"" + f(t.label_y) + "\" text-anchor=\"middle\" fill=\"" +
                      colour[l] + "\">" + xml_text(l->label) + "</text>");
        svg.push_back("<text x=\"" + f(x) + "\" y=\"" + f(t.energy_y) + "\" text-anchor=\"middle\">" +
                      xml_text(l->energy_text) + "</text>");
        // An unbalanced level gets a red ring just right of its bar.
        if (l->unbalanced)
            svg.push_back("<circle cx=\"" + f(x + half_bar + 8) + "\" cy=\"" + f(y) +
                          "\" r=\"4.0\" fill=\"none\" stroke=\"red\" stroke-width=\"1.5\"/>");
    }
    // The legend sits 40 px below the lowest text, with the same red ring as its key.
    if (any_unbalanced) {
        svg.push_back("<circle cx=\"" + f(left + 6) + "\" cy=\"" + f(legend_y - 4) +
                      "\" r=\"4.0\" fill=\"none\" stroke=\"red\" stroke-width=\"1.5\"/>");
        svg.push_back("<text x=\"" + f(left + 16) + "\" y=\"" + f(legend_y) +
                      "\">not stoichiometrically equivalent to the base system</text>");
    }
    svg.push_back("</svg>");
    return svg;
}

}  // namespace plot
