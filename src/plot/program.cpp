// The picture program: arguments, the diagram file, the picture file.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>
#include <utility>

#include "plot.h"
#include "render/render.h"

namespace plot {

namespace {

// The text printed to `out` for --help and, after any UsageError, to `err` together with the
// error; its exit statuses are the ones run returns, the file failures being whatever
// textio::FileError::status gives.
constexpr const char* USAGE =
    "Usage: Vostrelin-plot [options] [--] diagram.lvo\n"
    "Draws the records of a diagram file as an energy profile: SVG, PDF or PNG.\n"
    "  -o FILE          the picture, in the format its extension names: .svg,\n"
    "                   .pdf or .png (default: the diagram's name, its last\n"
    "                   extension replaced by .svg or by the one --format names);\n"
    "                   -o - writes it to standard output (SVG unless --format\n"
    "                   says otherwise)\n"
    "  --format F       svg, pdf or png, whatever the picture's name says\n"
    "  --dpi N          pixels per inch of a PNG picture, a whole number from 10\n"
    "                   to 2400 (default 300)\n"
    "  --quantity TEXT  the energy axis title (default \"Relative energy\")\n"
    "  --unit TEXT      the energy unit, shown after the quantity: \"(kcal/mol)\"\n"
    "  --title TEXT     title above the picture\n"
    "  --width SIZE     picture width in px, or in mm as 85mm (default: 85 mm,\n"
    "                   one journal column)\n"
    "  --columns N      picture width of 1 or 2 journal columns (85 or 178 mm)\n"
    "  --height SIZE    picture height in px, or in mm (default 240 px)\n"
    "  --font-size PX   size of the texts (default 10 px, 7.5 pt); texts too wide\n"
    "                   for their bars overhang them into free room, wrap onto up\n"
    "                   to three lines, then are made smaller down to 6 pt\n"
    "  --ymin E         lower end of the energy axis\n"
    "  --ymax E         upper end of the energy axis; levels outside the\n"
    "                   range are drawn beyond a break, with their energies\n"
    "  --labels-below   labels below the bars and energies above them\n"
    "  --style S        how pathways are told apart: patterns (default), a line\n"
    "                   pattern each as well as a colour (solid, dashed, dotted,\n"
    "                   dash-dot, long dash, dash-dot-dot, in the legend's order),\n"
    "                   or colour, by colour alone, all lines dashed alike\n"
    "  --colour-texts   a level's label and energy in its pathway's colour (black\n"
    "                   for a level several pathways share)\n"
    "  --span [NAME]    arrows of the energetic span of each named pathway (or of\n"
    "                   NAME), a catalytic cycle ending in the regenerated\n"
    "                   catalyst: from the TDI to the TDTS, \"\u03b4E = 26.8\"; the\n"
    "                   unit from the diagram's header line or --unit\n"
    "  --temperature K  temperature of --span's degrees of TOF control (default\n"
    "                   298.15)\n"
    "  --second FILE    a second diagram file of the same levels (type, position\n"
    "                   and label, in the same order), its energy shown after\n"
    "                   each level's: \"12.3 (10.1)\"; levels that differ are an\n"
    "                   error and nothing is drawn\n"
    "  --second-name TEXT\n"
    "                   what the energies in parentheses are, for the legend's\n"
    "                   note \"In parentheses: TEXT\" (default: the second file's\n"
    "                   first header line, else the kind of energy the\n"
    "                   collector's comment names, else its file name)\n"
    "  --barrier FROM:TO\n"
    "                   an arrow from the level labelled FROM to that labelled TO,\n"
    "                   with their difference (may be repeated)\n"
    "  -h, --help       this text\n"
    "  --version        the program's version and its rendering libraries\n"
    "  --               ends the options\n"
    "Each option but --barrier is taken once (--width or --columns, not both).\n"
    "Exit status: 0 picture written; 1 no drawable records, an arrow that\n"
    "cannot be drawn, or a --second file that does not match or names another\n"
    "unit; 2 wrong arguments;\n"
    "3 the picture cannot be rendered as PDF or PNG;\n"
    "9, 29, 30, 38, 39, 42, 43 a file failure (30: the picture would replace the diagram).\n";

// Thrown while the arguments are parsed, including by style_word and format_word inside the SPECS
// setters; run catches it, prints its message and USAGE, and returns 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The words of --style.
constexpr std::pair<std::string_view, LineStyle> STYLES[] = {
    {"patterns", LineStyle::Patterns},
    {"colour", LineStyle::Colour},
};

// The match is exact and case-sensitive, so "Colour" or "pattern" is a usage error.
LineStyle style_word(const std::string& word) {
    for (const auto& [name, style] : STYLES)
        if (word == name) return style;
    throw UsageError("--style takes patterns or colour, not \"" + word + "\"");
}

// Filled by parse and then only read by run and its helpers. When parse returns without --help or
// --version, output and format are both set; with either of those flags they may be empty, but run
// returns before it uses them.
struct Settings {
    // Handed to layout. It also gains second_name in with_second and passes its unit on to the
    // arrows in run.
    Options options;
    // Empty until the first argument that is not an option; it can also come from the word after
    // --span.
    std::string input;
    std::optional<std::string> output;         // -o; after parse() the file to write
    std::optional<render::Format> format;      // --format; after parse() the picture's format
    std::optional<double> dpi;                 // --dpi
    ArrowRequest arrows;                       // --span, --barrier, --temperature
    std::optional<std::string> second;         // --second
    std::optional<std::string> second_name;    // --second-name
    // When help or version is set, parse skips all its checks after the argument loop.
    bool help = false;
    bool version = false;
};

// The name standing for standard output, and the file that the output
// file writes it through.
constexpr std::string_view STANDARD_OUTPUT = "-";
// write_picture opens this path when the picture goes to standard output, so one OutputFile path
// serves both a file and standard output.
constexpr const char* STANDARD_OUTPUT_FILE = "/dev/stdout";
// The resolution passed to render::from_svg when --dpi is absent, for PDF as well as PNG.
constexpr double DEFAULT_DPI = 300.0;
// 200 inches in px: readers that follow PDF's implementation limits show no
// larger page.
constexpr double MAX_PDF_PAGE = 200 * 96;

// render::format_from_word reports through its bool whether it recognised the word; a word it does
// not recognise becomes a UsageError naming it.
render::Format format_word(const std::string& word) {
    render::Format f = render::Format::Svg;
    if (!render::format_from_word(word, f)) throw UsageError("--format takes svg, pdf or png, not \"" + word + "\"");
    return f;
}

// An option: its name, whether it takes a value (text or number, with the
// number's bounds), and where the value goes.
struct Spec {
    std::string_view name;
    // Flag takes no value. Text is passed on as written with number 0. Number and Size are parsed
    // and range-checked by number_value before set runs.
    enum Kind { Flag, Text, Number, Size } kind;  // Size: a number of px, or of mm with "mm"
    // Inclusive bounds, compared after a Size in mm has been converted to px. They are unused for
    // Flag and Text.
    double low, high;
    // Captureless lambdas convert to this plain function pointer. A setter gets the raw text and
    // the parsed number, and it may throw UsageError itself, as --style, --format and --barrier
    // do.
    void (*set)(Settings&, const std::string& text, double number);
};

// take_option searches this table linearly by exact name: there are no abbreviations and no
// "--opt=value" form. --span is absent because parse handles it itself, since its value is
// optional.
const Spec SPECS[] = {
    {"--help", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.help = true; }},
    {"-h", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.help = true; }},
    {"--version", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.version = true; }},
    {"-o", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.output = t; }},
    {"--format", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.format = format_word(t); }},
    {"--dpi", Spec::Number, render::MIN_DPI, render::MAX_DPI,
     [](Settings& s, const std::string&, double v) { s.dpi = v; }},
    {"--quantity", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.quantity = t; }},
    {"--unit", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.unit = t; }},
    {"--title", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.title = t; }},
    {"--width", Spec::Size, 50, 100000, [](Settings& s, const std::string&, double v) { s.options.width = v; }},
    {"--columns", Spec::Number, 1, 2, [](Settings& s, const std::string& t, double) {
         s.options.width = PAGE_WIDTHS[t == "2" ? 1 : 0];
     }},
    {"--height", Spec::Size, 50, 100000, [](Settings& s, const std::string&, double v) { s.options.height = v; }},
    {"--font-size", Spec::Number, 2, 200, [](Settings& s, const std::string&, double v) { s.options.font_size = v; }},
    {"--ymin", Spec::Number, -DRAWABLE_LIMIT, DRAWABLE_LIMIT,
     [](Settings& s, const std::string&, double v) { s.options.ymin = v; }},
    {"--ymax", Spec::Number, -DRAWABLE_LIMIT, DRAWABLE_LIMIT,
     [](Settings& s, const std::string&, double v) { s.options.ymax = v; }},
    {"--labels-below", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.options.labels_below = true; }},
    {"--style", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.options.style = style_word(t); }},
    {"--colour-texts", Spec::Flag, 0, 0, [](Settings& s, const std::string&, double) { s.options.colour_texts = true; }},
    {"--barrier", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) {
         // An empty value stops at the find test, before front() or back() is reached. "a:b" and
         // "a::b" pass here; ":b", "a:" and "ab" are refused.
         if (t.find(':') == std::string::npos || t.front() == ':' || t.back() == ':')
             throw UsageError("--barrier takes two levels' labels as FROM:TO, not \"" + t + "\"");
         // Stored whole. Each repetition appends, because parse exempts --barrier from its
         // once-only check.
         s.arrows.barriers.push_back(t);
     }},
    {"--second", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.second = t; }},
    {"--second-name", Spec::Text, 0, 0, [](Settings& s, const std::string& t, double) { s.second_name = t; }},
    {"--temperature", Spec::Number, 1, 100000, [](Settings& s, const std::string&, double v) { s.arrows.temperature = v; }},
};

// Fixed notation with the shortest digits that read back the same, so 100000 prints as "100000"
// rather than "1e+05" and 10 as "10".
std::string num_text(double v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

// The value of a number or size option; a size in mm is taken in px.
double number_value(const Spec& spec, const std::string& text) {
    // The view aliases `text`, so `text` stays intact for the error messages.
    std::string_view number = text;
    // A suffix is stripped only for Size options and only with something before it: "85mm" becomes
    // "85", while a bare "mm" is left whole and then fails to parse.
    bool mm = spec.kind == Spec::Size && number.size() > 2 && number.substr(number.size() - 2) == "mm";
    if (mm) number.remove_suffix(2);
    double v = 0;
    // from_chars accepts no leading '+' or blanks, so "+5" or " 5" is refused. It does read "inf"
    // and "nan", which the isfinite test below rejects.
    auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    // Taken before the mm scaling and demanded only of --columns; parse checks --dpi for a whole
    // number separately.
    bool whole = spec.name != "--columns" || v == std::floor(v);
    // Converted before the range test, so the bounds are in px: "85mm" is compared as 85 *
    // PX_PER_MM against 50 to 100000.
    if (mm) v *= PX_PER_MM;
    // Refuses an empty field, an unparsable one, trailing characters such as "12px", a non-finite
    // value, a value out of range, and a fractional --columns.
    if (number.empty() || res.ec != std::errc() || res.ptr != number.data() + number.size() || !std::isfinite(v) ||
        v < spec.low || v > spec.high || !whole) {
        std::string range = num_text(spec.low) + " to " + num_text(spec.high);
        if (spec.kind == Spec::Size)
            throw UsageError(std::string(spec.name) + " takes a size from " + range + " px (or the same in mm, as 85mm), not \"" +
                             text + "\"");
        // `whole` is false only for --columns, so this test amounts to the name; every --columns
        // fault gets this one message.
        if (!whole || spec.name == "--columns") throw UsageError(std::string(spec.name) + " takes 1 or 2, not \"" + text + "\"");
        throw UsageError(std::string(spec.name) + " takes a number from " + range + ", not \"" + text + "\"");
    }
    return v;
}

// The picture's default name: the diagram's, its last extension (if any)
// replaced by `extension` (".svg"), so that a.gibbs.lvo and a.zpe.lvo give two pictures.
std::string picture_name(const std::string& diagram, std::string_view extension) {
    std::size_t slash = diagram.rfind('/');
    std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // Searched over the whole path. The test below discards a dot that lies in a directory name or
    // opens the file name.
    std::size_t dot = diagram.rfind('.');
    // "dir.v/file" gives "dir.v/file.svg", because the dot falls before base. ".lvo" gives
    // ".lvo.svg", because dot 0 is not past base 0.
    if (dot == std::string::npos || dot <= base) return diagram + std::string(extension);
    // "a.gibbs.lvo" with ".svg" gives "a.gibbs.svg"; only the last extension is replaced.
    return diagram.substr(0, dot) + std::string(extension);
}

// On return, `i` indexes the last argument consumed, which is the value for an option that takes
// one, so parse's loop resumes after it.
void take_option(Settings& s, std::span<const std::string> args, std::size_t& i) {
    const std::string& arg = args[i];
    for (const Spec& spec : SPECS) {
        if (arg != spec.name) continue;
        if (spec.kind == Spec::Flag) return spec.set(s, arg, 0.0);
        // The next argument is taken as the value even if it starts with '-', so "-o -" and
        // "--ymin -5" work.
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        const std::string& value = args[++i];
        // Number and Size values are parsed and bounded before set runs, so a setter sees only a
        // value within range.
        return spec.set(s, value, spec.kind == Spec::Text ? 0.0 : number_value(spec, value));
    }
    throw UsageError("unknown option " + arg);
}

// "SVG", "PDF", "PNG".
std::string format_name(render::Format format) {
    // render::extension includes the leading dot, which substr(1) drops before the letters are
    // uppercased.
    std::string name(render::extension(format).substr(1));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The picture's format: --format, else the name's extension; standard
// output takes SVG unless --format says otherwise, and no PDF or PNG when
// it is a terminal.
void choose_format(Settings& s) {
    render::Format named = render::Format::Svg;
    // `named` holds the format the output name's extension gives, valid only when has_name is
    // true.
    bool has_name = render::format_from_path(*s.output, named);
    if (*s.output == STANDARD_OUTPUT) {
        // Standard output carries no name to judge by, so SVG is assumed.
        if (!s.format) s.format = render::Format::Svg;
        // The check is made only for PDF and PNG, which are not text; SVG may go to a terminal.
        if (*s.format != render::Format::Svg && ::isatty(STDOUT_FILENO))
            throw UsageError("standard output is a terminal; send the " + format_name(*s.format) +
                             " picture to a file or a pipe");
    } else if (!s.format && !has_name) {
        // --format may overrule any extension: "-o pic.txt --format svg" is accepted, and
        // format_warnings notes a conflicting known extension.
        throw UsageError("the picture \"" + *s.output +
                         "\" has no extension .svg, .pdf or .png; name it so or give --format");
    } else if (!s.format) {
        s.format = named;
    }
}

// The setting an option changes, for telling a repeated one: --width and
// --columns both set the width.
std::string_view setting_of(std::string_view option) { return option == "--columns" ? "--width" : option; }

// After the argument loop the order matters: the --span word is settled first, then --help and
// --version return, and the checks follow. The default output name needs the input, and
// choose_format needs the output.
Settings parse(std::span<const std::string> args) {
    Settings s;
    // After "--", every argument is a file name, even one beginning with '-'.
    bool options = true;
    // The word after --span: its pathway's name, or the diagram when no
    // other is given.
    std::optional<std::string> span_word;
    // Views into `args`, valid as long as the caller's arguments live. setting_of makes --columns
    // after --width count as a repeat.
    std::vector<std::string_view> given;  // options so far: each is taken once
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--span") {
            s.arrows.span = true;
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                // A second --span with its own word is refused; a repeated bare --span is not.
                if (span_word) throw UsageError("--span names one pathway");
                span_word = args[++i];
            }
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // --barrier adds an arrow each time it is given.
            for (std::string_view earlier : given)
                if (setting_of(earlier) == setting_of(arg))
                    throw UsageError(earlier == arg ? arg + " given twice"
                                                    : std::string(earlier) + " and " + arg + " both set the width");
            // Only the spelled name is recorded. "-h" followed by "--help" is thus not a repeat,
            // since the two spellings differ.
            if (arg != "--barrier") given.push_back(arg);
            take_option(s, args, i);
        } else if (s.input.empty()) {
            // A lone "-" reaches this branch because of the size() > 1 test, and is read as a file
            // name.
            s.input = arg;
        } else {
            // Reached also for any extra argument after "--".
            throw UsageError("more than one diagram file given");
        }
    }
    // "--span a.lvo" makes a.lvo the diagram and draws the span of every named pathway; "--span
    // cycle a.lvo" keeps "cycle" as the pathway.
    if (span_word && s.input.empty()) s.input = *span_word;
    else if (span_word) s.arrows.span_pathway = span_word;
    // Usage errors found in the loop, such as an unknown or repeated option, still stop --help
    // from being printed.
    if (s.help || s.version) return s;
    if (s.input.empty()) throw UsageError("no diagram file given");
    if (s.second_name && !s.second) throw UsageError("--second-name names the energies of --second, which is not given");
    if (s.second && s.second->empty()) throw UsageError("--second names no file");
    if (s.second_name && s.second_name->find_first_not_of(' ') == std::string::npos)
        throw UsageError("--second-name is blank");
    // --dpi's range comes from its Spec; only its wholeness is checked here.
    if (s.dpi && *s.dpi != std::floor(*s.dpi)) throw UsageError("--dpi takes a whole number, not " + num_text(*s.dpi));
    // The negated test also refuses equal limits, such as --ymin 5 --ymax 5.
    if (s.options.ymin && s.options.ymax && !(*s.options.ymin < *s.options.ymax))
        throw UsageError("--ymin must be below --ymax");
    // The default name follows --format: "a.lvo --format pdf" gives "a.pdf".
    if (!s.output) s.output = picture_name(s.input, render::extension(s.format.value_or(render::Format::Svg)));
    // Reached for "-o" given an empty argument.
    if (s.output->empty()) throw UsageError("the picture's name is blank");
    choose_format(s);
    return s;
}

// Reads the diagram, with its warnings; throws ReadError when nothing in it
// can be drawn.
Diagram drawable_diagram(const std::string& name) {
    Diagram d = read_diagram_file(name);
    // A file whose only recognisable lines are description lines, not records, is refused with a
    // hint to convert it.
    if (d.records.empty() && d.description_lines > 0)
        throw ReadError("this is a diagram description: convert it with Vostrelin first (Vostrelin " + name +
                        " gives the diagram file)");
    if (d.records.empty()) throw ReadError("the file holds no diagram records");
    // At least one record must be drawable; records with unreadable numbers were already marked by
    // the reader.
    bool any = std::any_of(d.records.begin(), d.records.end(), [](const Record& r) { return r.drawable; });
    if (!any) throw ReadError("none of its " + std::to_string(d.records.size()) + " records can be drawn");
    return d;
}

// A refusal that names its files itself. Status 1.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The records with the second diagram file's energies beside them, and
// the note that names them in the options; the second file's warnings go
// to `err`, naming it. Sets `reading` to the file whose ReadError would be
// thrown; throws Refusal for files that do not match or name two units.
std::vector<Record> with_second(const Diagram& d, Settings& s, std::string& reading, std::ostream& err) {
    // Without --second, the records come back as a copy, unchanged.
    if (!s.second) return d.records;
    // Set before the second file is read, so a ReadError from it is reported under its name.
    reading = *s.second;
    Diagram second = drawable_diagram(*s.second);
    for (const std::string& w : second.warnings) err << "Vostrelin-plot: warning: " << *s.second << ": " << w << "\n";
    Pairing pairs = pair_energies(d.records, second.records, s.input, *s.second);
    if (!pairs.mismatch.empty()) throw Refusal(pairs.mismatch + "; nothing drawn");
    // Checked only after the levels pair up, so a mismatch is reported before any unit conflict.
    if (std::string conflict = unit_conflict(d, second, s.options.unit, s.input, *s.second); !conflict.empty())
        throw Refusal(conflict + "; nothing drawn");
    // Reset once the second file has been read and checked, so a later ReadError names the first
    // diagram again.
    reading = s.input;
    // Settles the note's text in the options that layout will read.
    s.options.second_name = s.second_name ? *s.second_name : second_quantity(second, *s.second);
    std::vector<Record> records = d.records;
    // `pairs.energies` is taken to line up with d.records by index, a correspondence pair_energies
    // reported as holding by returning no mismatch.
    for (std::size_t i = 0; i < records.size(); ++i) records[i].second_energy = pairs.energies[i];
    return records;
}

// The levels the layout drew beyond a break of the axis that no --ymin or
// --ymax asked for: energies far from all others, often a mistyped energy
// in the description (a variable read as 0 lies hundreds of thousands of
// kJ/mol away), named so that no one reads them as a result.
std::vector<std::string> break_warnings(const Diagram& d, const Layout& l, const Options& o) {
    std::vector<std::string> warnings;
    for (const Bar& b : l.bars) {
        // An edge of 0 lies on the axis. A bar beyond the top break is skipped when --ymax was
        // given, and one beyond the bottom when --ymin was, since those breaks were asked for.
        if (b.edge == 0 || (b.edge > 0 && o.ymax) || (b.edge < 0 && o.ymin)) continue;
        // A bar is tied back to its record through the record's line number in the file.
        for (const Record& r : d.records)
            if (r.line == b.line)
                warnings.push_back(describe(r) + ": energy " + r.energy_text + " lies far " +
                                   (b.edge > 0 ? "above" : "below") +
                                   " all others and is drawn beyond a break of the axis; check its energy");
    }
    return warnings;
}

// Warnings on options that have no effect or a surprising one.
std::vector<std::string> format_warnings(const Settings& s) {
    std::vector<std::string> warnings;
    render::Format named = render::Format::Svg;
    // "-o a.png --format svg" warns, since the file is written as SVG.
    if (render::format_from_path(*s.output, named) && named != *s.format)
        warnings.push_back("the picture " + *s.output + " is written as " + format_name(*s.format) +
                           ", as --format says");
    if (s.dpi && *s.format != render::Format::Png) warnings.push_back("--dpi applies to PNG pictures only");
    return warnings;
}

// Writes the picture in its format, completely or not at all: a PDF or PNG
// is rendered before the file is opened. Throws textio::FileError and
// render::Failure.
void write_picture(const std::vector<std::string>& svg, const Settings& s, textio::OutputFile& picture) {
    // A reference bound to a temporary string built from the const char*; the temporary lives as
    // long as the reference does.
    const std::string& name = *s.output == STANDARD_OUTPUT ? STANDARD_OUTPUT_FILE : *s.output;
    if (*s.format == render::Format::Svg) {
        picture.OPENTEXT(name);
        // Each SVG line is written with a "\r\n" ending.
        picture.set_line_end("\r\n");
        for (const std::string& line : svg) picture.PUTRECORD(line);
        picture.CLOSETEXT();
        return;
    }
    std::string text;
    // The renderer gets the lines joined with "\n" as one text.
    for (const std::string& line : svg) text.append(line).append("\n");
    // Rendered before OPENTEXT, so a render::Failure leaves the named file unopened.
    std::string bytes = render::from_svg(text, *s.format, s.dpi.value_or(DEFAULT_DPI));
    picture.OPENTEXT(name);
    picture.set_line_end("");  // bytes, not lines
    picture.PUTRECORD(bytes);
    picture.CLOSETEXT();
}

}  // namespace

// Returns the exit status. Output for --help and --version goes to `out`, warnings and errors to
// `err`, and the picture through `picture`.
int run(std::span<const std::string> args, std::ostream& out, std::ostream& err, textio::OutputFile& picture) {
    Settings s;
    try {
        // The default-built `s` is replaced whole; nothing of it is used when parse throws.
        s = parse(args);
    } catch (const UsageError& e) {
        err << "Vostrelin-plot: " << e.what() << "\n" << USAGE;
        return 2;
    }
    if (s.help) {
        out << USAGE;
        return 0;
    }
    if (s.version) {
        out << "Vostrelin-plot " << VOSTRELIN_VERSION << " (" << render::library_versions() << ")\n";
        return 0;
    }
    // Printed before any file is read, so these warnings appear even when reading fails.
    for (const std::string& w : format_warnings(s)) err << "Vostrelin-plot: warning: " << w << "\n";
    // Changed only by with_second while the second file is being read.
    std::string reading = s.input;  // the diagram file a ReadError is about
    try {
        // Its first line would destroy the diagram being read.
        if (*s.output != STANDARD_OUTPUT) {
            // Runs before any reading and skipped for standard output, which names no file.
            textio::refuse_same_file(s.input, *s.output, "it is the diagram file itself");
            if (s.second) textio::refuse_same_file(*s.second, *s.output, "it is the second diagram file");
        }
        Diagram d = drawable_diagram(s.input);
        for (const std::string& w : d.warnings) err << "Vostrelin-plot: warning: " << w << "\n";
        std::vector<Record> records = with_second(d, s, reading, err);
        // Laid out from the records carrying any second energies, not from d.records.
        Layout l = layout(records, s.options);
        // Copied after with_second, so the arrows use the unit given by --unit.
        s.arrows.unit = s.options.unit;
        add_arrows(l, records, d, s.arrows);
        for (const std::string& w : l.warnings) err << "Vostrelin-plot: warning: " << w << "\n";
        for (const std::string& w : break_warnings(d, l, s.options)) err << "Vostrelin-plot: warning: " << w << "\n";
        // Page sizes are in px at 96 per inch, and 0.75 converts px to pt (72/96): the 19200 px
        // limit is 14400 pt.
        if (*s.format == render::Format::Pdf && std::max(l.width, l.height) > MAX_PDF_PAGE)
            err << "Vostrelin-plot: warning: the PDF page is " << num_text(std::round(l.width * 0.75)) << " x "
                << num_text(std::round(l.height * 0.75)) << " pt; some PDF readers show no page beyond 14400 pt\n";
        // Runs last, so every warning reaches `err` before the picture is written.
        write_picture(write_svg(l), s, picture);
        return 0;
    } catch (const textio::FileError& e) {
        // Called for any file failure, including those of refuse_same_file and of reading, before
        // the picture was opened.
        picture.abandon();
        err << "Vostrelin-plot: " << e.report() << "\n";
        // The status comes from the error itself, one of those USAGE lists for file failures.
        return e.status();
    } catch (const ReadError& e) {
        // Prefixed with the file being read, which with_second may have switched to the second
        // diagram.
        err << "Vostrelin-plot: " << reading << ": " << e.what() << "\n";
        return 1;
    } catch (const Refusal& e) {
        err << "Vostrelin-plot: " << e.what() << "\n";
        return 1;
    } catch (const render::Failure& e) {
        // The output name is printed as given, "-" for standard output.
        err << "Vostrelin-plot: " << *s.output << ": " << e.what() << "\n";
        return 3;
    }
}

}  // namespace plot
