// The picture program: arguments, the diagram file, the picture file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "plot.h"

namespace plot {

namespace {

constexpr const char* USAGE =
    "Usage: Vostrelin-plot [options] [--] diagram.lvo\n"
    "Draws the records of a diagram file as an SVG energy profile.\n"
    "  -o FILE          the picture (default: the diagram's name, its last\n"
    "                   extension replaced by .svg)\n"
    "  --quantity TEXT  the energy axis title (default \"Relative energy\")\n"
    "  --unit TEXT      the energy unit, shown after the quantity: \"(kcal/mol)\"\n"
    "  --title TEXT     title above the picture\n"
    "  --width SIZE     picture width in px, or in mm as 85mm (default: 85 mm,\n"
    "                   one journal column)\n"
    "  --columns N      picture width of 1 or 2 journal columns (85 or 170 mm)\n"
    "  --height SIZE    picture height in px, or in mm (default 240 px)\n"
    "  --font-size PX   size of the texts (default 10 px, 7.5 pt); texts too wide\n"
    "                   for their bars are wrapped, then made smaller down to 6 pt\n"
    "  --ymin E         lower end of the energy axis\n"
    "  --ymax E         upper end of the energy axis; levels outside the\n"
    "                   range are drawn at its edge\n"
    "  --labels-below   labels below the bars and energies above them\n"
    "  --help           this text\n"
    "  --               ends the options\n"
    "Exit status: 0 picture written; 1 no drawable records; 2 wrong arguments;\n"
    "9, 29, 30, 38, 39, 42, 43 a file failure (30: the picture would replace the diagram).\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Settings {
    Options options;
    std::string input;
    std::optional<std::string> output;  // -o
    bool help = false;
};

// An option: its name, whether it takes a value (text or number, with the
// number's bounds), and where the value goes.
struct Spec {
    std::string_view name;
    enum Kind { Flag, Text, Number, Size } kind;  // Size: a number of px, or of mm with "mm"
    double low, high;
    void (*set)(Settings&, const std::string& text, double number);
};

const Spec SPECS[] = {
    {"--help", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.help = true; }},
    {"-h", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.help = true; }},
    {"-o", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.output = t; }},
    {"--quantity", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.quantity = t; }},
    {"--unit", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.unit = t; }},
    {"--title", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.title = t; }},
    {"--width", Spec::Size, 50, 100000, [](Settings& s, const std::string&, double v) { s.options.width = v; }},
    {"--columns", Spec::Number, 1, 2, [](Settings& s, const std::string& t, double) {
         s.options.width = (t == "2" ? 170.0 : 85.0) * PX_PER_MM;
     }},
    {"--height", Spec::Size, 50, 100000, [](Settings& s, const std::string&, double v) { s.options.height = v; }},
    {"--font-size", Spec::Number, 2, 200, [](Settings& s, const std::string&, double v) { s.options.font_size = v; }},
    {"--ymin", Spec::Number, -DRAWABLE_LIMIT, DRAWABLE_LIMIT,
     [](Settings& s, const std::string&, double v) { s.options.ymin = v; }},
    {"--ymax", Spec::Number, -DRAWABLE_LIMIT, DRAWABLE_LIMIT,
     [](Settings& s, const std::string&, double v) { s.options.ymax = v; }},
    {"--labels-below", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.options.labels_below = true; }},
};

std::string num_text(double v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

// The value of a number or size option; a size in mm is taken in px.
double number_value(const Spec& spec, const std::string& text) {
    std::string_view number = text;
    bool mm = spec.kind == Spec::Size && number.size() > 2 && number.substr(number.size() - 2) == "mm";
    if (mm) number.remove_suffix(2);
    double v = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    bool whole = spec.name != "--columns" || v == std::floor(v);
    if (mm) v *= PX_PER_MM;
    if (number.empty() || res.ec != std::errc() || res.ptr != number.data() + number.size() || !std::isfinite(v) ||
        v < spec.low || v > spec.high || !whole) {
        std::string range = num_text(spec.low) + " to " + num_text(spec.high);
        if (spec.kind == Spec::Size)
            throw UsageError(std::string(spec.name) + " takes a size from " + range + " px (or the same in mm, as 85mm), not \"" +
                             text + "\"");
        if (!whole || spec.name == "--columns") throw UsageError(std::string(spec.name) + " takes 1 or 2, not \"" + text + "\"");
        throw UsageError(std::string(spec.name) + " takes a number from " + range + ", not \"" + text + "\"");
    }
    return v;
}

// The picture's default name: the diagram's, its last extension (if any)
// replaced by .svg, so that a.gibbs.lvo and a.zpe.lvo give two pictures.
std::string picture_name(const std::string& diagram) {
    std::size_t slash = diagram.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = diagram.rfind('.');
    if (dot == std::string::npos || dot <= base) return diagram + ".svg";
    return diagram.substr(0, dot) + ".svg";
}

void take_option(Settings& s, std::span<const std::string> args, std::size_t& i) {
    const std::string& arg = args[i];
    for (const Spec& spec : SPECS) {
        if (arg != spec.name) continue;
        if (spec.kind == Spec::Flag) return spec.set(s, arg, 0.0);
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        const std::string& value = args[++i];
        return spec.set(s, value, spec.kind == Spec::Text ? 0.0 : number_value(spec, value));
    }
    throw UsageError("unknown option " + arg);
}

Settings parse(std::span<const std::string> args) {
    Settings s;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            take_option(s, args, i);
        } else if (s.input.empty()) {
            s.input = arg;
        } else {
            throw UsageError("more than one diagram file given");
        }
    }
    if (s.help) return s;
    if (s.input.empty()) throw UsageError("no diagram file given");
    if (s.options.ymin && s.options.ymax && !(*s.options.ymin < *s.options.ymax))
        throw UsageError("--ymin must be below --ymax");
    if (!s.output) s.output = picture_name(s.input);
    if (s.output->empty()) throw UsageError("the picture's name is blank");
    return s;
}

// Reads the diagram, with its warnings; throws ReadError when nothing in it
// can be drawn.
Diagram drawable_diagram(const std::string& name) {
    Diagram d = read_diagram_file(name);
    if (d.records.empty()) throw ReadError("the file holds no diagram records");
    bool any = std::any_of(d.records.begin(), d.records.end(), [](const Record& r) { return r.drawable; });
    if (!any) throw ReadError("none of its " + std::to_string(d.records.size()) + " records can be drawn");
    return d;
}

}  // namespace

int run(std::span<const std::string> args, std::ostream& out, std::ostream& err, textio::OutputFile& picture) {
    Settings s;
    try {
        s = parse(args);
    } catch (const UsageError& e) {
        err << "Vostrelin-plot: " << e.what() << "\n" << USAGE;
        return 2;
    }
    if (s.help) {
        out << USAGE;
        return 0;
    }
    std::vector<std::string> warnings;
    try {
        // Its first line would destroy the diagram being read.
        textio::refuse_same_file(s.input, *s.output, "it is the diagram file itself");
        Diagram d = drawable_diagram(s.input);
        for (const std::string& w : d.warnings) err << "Vostrelin-plot: warning: " << w << "\n";
        Layout l = layout(d.records, s.options);
        for (const std::string& w : l.warnings) err << "Vostrelin-plot: warning: " << w << "\n";
        std::vector<std::string> svg = write_svg(l);
        picture.OPENTEXT(*s.output);
        for (const std::string& line : svg) picture.PUTRECORD(line);
        picture.CLOSETEXT();
        return 0;
    } catch (const textio::FileError& e) {
        picture.abandon();
        err << "Vostrelin-plot: " << e.report() << "\n";
        return e.status();
    } catch (const ReadError& e) {
        err << "Vostrelin-plot: " << s.input << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace plot
