// The program: arguments, the path read and checked, the minima compared,
// the table, the end structures and the picture written through the safe
// writer.
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "path.h"
#include "render/render.h"
#include "textio/textio.h"

#ifndef VOSTRELIN_VERSION
#define VOSTRELIN_VERSION "unknown"
#endif

namespace path {

namespace {

constexpr std::string_view PROGRAM = "Vostrelin-path";

constexpr std::string_view USAGE =
    "usage: Vostrelin-path [options] OUTPUT [OUTPUT2]\n";

constexpr std::string_view HELP =
    "Reads the path of an IRC or a relaxed scan from a Gaussian, Psi4, NWChem or xtb output\n"
    "file (two files: the two branches of one IRC, as Psi4 runs them) and writes its table,\n"
    "its picture and its end structures; compares the ends with optimised minima.\n"
    "\n"
    "  --table FILE          the path as a tab-separated table (default: standard output\n"
    "                        when neither -o nor --ends is given; - for standard output)\n"
    "  -o FILE               the picture: FILE.svg, FILE.pdf or FILE.png\n"
    "  --format F            svg, pdf or png: the picture's format whatever its name\n"
    "                        (needed for -o -, standard output)\n"
    "  --dpi N               pixels per inch of a PNG picture, 10 to 2400 (default 300)\n"
    "  --title TEXT          title above the picture\n"
    "  --unit U              kcal (default), kj, ev or hartree: the relative energies\n"
    "  --relative-to Z       ts (default for an IRC), start (default for a scan) or lowest\n"
    "  --ends PREFIX         the end structures as PREFIX-reverse.xyz and PREFIX-forward.xyz\n"
    "                        (one branch: its end only; a scan: PREFIX-lowest.xyz and\n"
    "                        PREFIX-highest.xyz)\n"
    "  --reactant FILE       an optimised minimum (any output the collector reads)\n"
    "  --product FILE        the other minimum\n"
    "  --rmsd A              RMSD tolerance in Angstrom for a match (default 0.3)\n"
    "  --allow-unfinished    use the points of a run that stopped early\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done (and the path connects the given minima); 1 no usable path\n"
    "(nothing written); 29 an input file does not exist (the same); 2 wrong arguments\n"
    "(an option given twice too); 3 the path does not connect the given minima;\n"
    "4 a path end and a minimum differ in their atoms or their order; 5 the picture could\n"
    "not be rendered (nothing written); 9, 29, 30, 38, 39, 42, 43 a file could not be\n"
    "written (30: it would replace an input or another file of the run); the files are\n"
    "put in place only when all have been written.\n";

struct UsageError {
    std::string what;
};

struct Options {
    std::vector<std::string> inputs;
    std::optional<std::string> table, picture, ends, reactant, product;
    std::string title;
    Unit unit = Unit::Kcal;
    std::optional<Zero> zero;
    double tolerance = 0.3;
    render::Format format = render::Format::Svg;
    bool format_given = false;
    std::optional<double> dpi;
    bool allow_unfinished = false, help = false, version = false;
};

const std::string& value(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
    return args[++i];
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    bool options = true;
    std::set<std::string> seen;  // every option is taken once: a second would silently win
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a.size() > 1 && a[0] == '-' && a != "--" && !seen.insert(a).second)
            throw UsageError{a + " given twice"};
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            o.inputs.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--table") {
            o.table = value(args, i);
        } else if (a == "-o") {
            o.picture = value(args, i);
        } else if (a == "--title") {
            o.title = value(args, i);
        } else if (a == "--ends") {
            o.ends = value(args, i);
        } else if (a == "--reactant") {
            o.reactant = value(args, i);
        } else if (a == "--product") {
            o.product = value(args, i);
        } else if (a == "--unit") {
            if (!unit_from_word(value(args, i), o.unit)) throw UsageError{"--unit takes kcal, kj, ev or hartree, not \"" + args[i] + "\""};
        } else if (a == "--relative-to") {
            Zero z;
            if (!zero_from_word(value(args, i), z)) throw UsageError{"--relative-to takes ts, start or lowest, not \"" + args[i] + "\""};
            o.zero = z;
        } else if (a == "--rmsd") {
            const std::string& t = value(args, i);
            double v = 0;
            auto res = std::from_chars(t.data(), t.data() + t.size(), v);
            if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !(v > 0) || v > 100)
                throw UsageError{"--rmsd takes a tolerance in Angstrom above 0 and at most 100, not \"" + t + "\""};
            o.tolerance = v;
        } else if (a == "--format") {
            if (!render::format_from_word(value(args, i), o.format))
                throw UsageError{"--format takes svg, pdf or png, not \"" + args[i] + "\""};
            o.format_given = true;
        } else if (a == "--dpi") {
            const std::string& t = value(args, i);
            double v = 0;
            auto res = std::from_chars(t.data(), t.data() + t.size(), v);
            if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || !(v >= render::MIN_DPI) ||
                v > render::MAX_DPI || v != std::floor(v))
                throw UsageError{"--dpi takes whole pixels per inch from 10 to 2400, not \"" + t + "\""};
            o.dpi = v;
        } else if (a == "--allow-unfinished") {
            o.allow_unfinished = true;
        } else {
            throw UsageError{"unknown option " + a};
        }
    }
    if (o.help || o.version) return o;
    if (o.inputs.empty()) throw UsageError{"no output file given"};
    if (o.inputs.size() > 2) throw UsageError{"at most two output files (the two branches of one IRC)"};
    for (const auto* name : {&o.table, &o.picture, &o.ends})
        if (*name && (*name)->empty()) throw UsageError{"a blank file name"};
    if (o.picture && !o.format_given && !render::format_from_path(*o.picture, o.format))
        throw UsageError{"-o names the picture's format by its extension (FILE.svg, FILE.pdf or FILE.png), or --format does"};
    if (o.dpi && o.format != render::Format::Png) throw UsageError{"--dpi applies to PNG pictures only"};
    if (o.picture && *o.picture == "-" && o.format != render::Format::Svg && ::isatty(STDOUT_FILENO))
        throw UsageError{"standard output is a terminal; send the picture's bytes to a file or a pipe"};
    return o;
}

// A finished file to write: its name, what it is, and its lines.
struct Written {
    std::string name;
    std::string what;                // "the table", for the message when two names clash
    std::vector<std::string> lines;  // text lines, or one string of bytes
    bool bytes = false;
};

constexpr double DEFAULT_DPI = 300.0;
// "-" names standard output, written through the descriptor the shell opened.
constexpr const char* STANDARD_OUTPUT = "/dev/stdout";

// The path of the inputs: read, joined, refused when unfinished.
Path read_inputs(const Options& o) {
    std::vector<Path> paths;
    for (const std::string& in : o.inputs) {
        try {
            paths.push_back(read_path_file(in));
        } catch (const PathFailure& f) {
            throw PathFailure{in + ": " + f.reason};
        }
    }
    Path p = paths[0];
    if (paths.size() == 2) {
        try {
            p = join_branches(paths[0], paths[1]);
        } catch (const PathFailure& f) {
            throw PathFailure{o.inputs[0] + ", " + o.inputs[1] + ": " + f.reason};
        }
    }
    note_shape(p);
    return p;
}

Minimum read_minimum(const std::string& role, const std::string& file) {
    collect::Reading r;
    try {
        r = collect::read_output_file(file);
    } catch (const collect::ReadFailure& f) {
        throw PathFailure{file + ": " + f.reason};
    }
    if (r.geometry.empty()) throw PathFailure{file + ": the " + role + "'s file prints no coordinates of its final geometry"};
    if (r.ending != collect::Ending::Normal)
        throw PathFailure{file + ": the " + role + "'s run did not end normally (" + r.ending_detail + ")"};
    return Minimum{role, file, r.geometry};
}

std::vector<Written> outputs(const Options& o, const Path& p, const std::vector<double>& rel,
                             const std::string& reverse_name, const std::string& forward_name) {
    std::vector<Written> w;
    if (o.table) w.push_back({*o.table, "the table", table_lines(p, rel)});
    if (o.picture) {
        PictureOptions po;
        po.title = o.title;
        po.reverse_name = reverse_name;
        po.forward_name = forward_name;
        std::vector<std::string> svg = picture(p, rel, o.unit, po);
        if (o.format == render::Format::Svg) {
            w.push_back({*o.picture, "the picture", svg});
        } else {
            // Rendered before any file is opened: a failure leaves none.
            std::string text;
            for (const std::string& line : svg) text.append(line).append("\n");
            w.push_back({*o.picture, "the picture", {render::from_svg(text, o.format, o.dpi.value_or(DEFAULT_DPI))}, true});
        }
    }
    if (o.ends) {
        auto [a, b] = end_points(p);
        // An IRC of one branch has one end: the other is the TS.
        struct End {
            const char* name;
            std::size_t index;
            bool present;
        };
        bool irc = p.kind == Kind::Irc;
        const End ends[2] = {{irc ? "reverse" : "lowest", a, !irc || p.reverse},
                             {irc ? "forward" : "highest", b, !irc || p.forward}};
        for (const End& e : ends) {
            if (!e.present) continue;
            const Point& pt = p.points[e.index];
            if (pt.geometry.empty())
                throw PathFailure{o.inputs[0] + ": the file prints no geometry of the path's " + e.name + " end point"};
            w.push_back({*o.ends + "-" + e.name + ".xyz", std::string("the ") + e.name + " end's structure",
                         xyz_lines(pt.geometry, std::string(e.name) + " end of the path, point " + std::to_string(pt.number) +
                                                    ", E = " + pt.energy.text + " hartree")});
        }
    }
    return w;
}

// True when two output names are one file: the same text, the same path
// once resolved (also for files still to be made), or one file by two links.
bool same_output(const std::string& a, const std::string& b) {
    if (a == b) return true;
    if (a == "-" || b == "-") return false;
    auto resolved = [](const std::string& name, std::error_code& e) {
        std::filesystem::path p = std::filesystem::absolute(name, e);
        return e ? p : std::filesystem::weakly_canonical(p, e);
    };
    std::error_code ea, eb;
    std::filesystem::path ca = resolved(a, ea), cb = resolved(b, eb);
    if (!ea && !eb && ca == cb) return true;
    try {
        textio::refuse_same_file(a, b, "");
    } catch (const textio::FileError&) {
        return true;
    }
    return false;
}

// Throws FileError CannotOpen when a file to write is an input, a minimum's
// file or another file of this run (whose lines it would replace): checked
// for every file before the first is written.
void refuse_clashes(const Options& o, const std::vector<Written>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Written& f = files[i];
        for (const std::string& in : o.inputs) textio::refuse_same_file(in, f.name, "it is an input file");
        for (const auto* m : {&o.reactant, &o.product})
            if (*m) textio::refuse_same_file(**m, f.name, "it is a minimum's file");
        for (std::size_t j = 0; j < i; ++j)
            if (same_output(files[j].name, f.name))
                throw textio::FileError{textio::Failure::CannotOpen, "output file", f.name, 0,
                                        f.what + " and " + files[j].what + " would be one file"};
    }
}

// Writes every file, all or none: each is written beside its target and
// put in place only when all have been written.
int write_all(const Options& o, const std::vector<Written>& files, std::string& err) {
    std::vector<std::unique_ptr<textio::OutputFile>> open;
    try {
        refuse_clashes(o, files);
        for (const Written& f : files) {
            open.push_back(std::make_unique<textio::OutputFile>());
            open.back()->OPENTEXT(f.name == "-" ? STANDARD_OUTPUT : f.name);
            open.back()->set_line_end(f.bytes ? "" : "\n");
            for (const std::string& line : f.lines) open.back()->PUTRECORD(line);
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            open[i]->CLOSETEXT();
            open[i].reset();
        }
    } catch (const textio::FileError& e) {
        for (auto& f : open)
            if (f) f->abandon();
        err += std::string(PROGRAM) + ": " + e.report() + "\n";
        return e.status();
    }
    return 0;
}

// True when a file to be read (an output, --reactant, --product) does not exist.
bool missing_input(const Options& o) {
    std::vector<std::string> names = o.inputs;
    for (const auto* m : {&o.reactant, &o.product})
        if (*m) names.push_back(**m);
    for (const std::string& n : names) {
        struct stat st {};
        if (::stat(n.c_str(), &st) != 0 && errno == ENOENT) return true;
    }
    return false;
}

}  // namespace

int run(const std::vector<std::string>& args, std::string& out, std::string& err) {
    Options o;
    try {
        o = parse(args);
    } catch (const UsageError& e) {
        err += std::string(PROGRAM) + ": " + e.what + "\n" + std::string(USAGE);
        return static_cast<int>(Status::Usage);
    }
    if (o.help) {
        out += std::string(USAGE) + "\n" + std::string(HELP);
        return 0;
    }
    if (o.version) {
        out += std::string(PROGRAM) + " " + VOSTRELIN_VERSION + " (" + render::library_versions() + ")\n";
        return 0;
    }
    try {
        Path p = read_inputs(o);
        std::string source = o.inputs.size() == 2 ? o.inputs[0] + ", " + o.inputs[1] : o.inputs[0];
        if (!p.finished && !o.allow_unfinished)
            throw PathFailure{source + ": unfinished: " + p.unfinished + " (" + std::to_string(p.points.size()) +
                              " points read; --allow-unfinished uses them)"};
        if (!p.finished) err += std::string(PROGRAM) + ": warning: " + source + ": unfinished: " + p.unfinished + "\n";
        for (const std::string& n : p.notes) err += std::string(PROGRAM) + ": warning: " + source + ": " + n + "\n";
        Zero zero = o.zero ? *o.zero : p.kind == Kind::Irc ? Zero::Ts : Zero::Start;
        std::vector<double> rel = relative_energies(p, zero_index(p, zero), o.unit);

        std::vector<Minimum> minima;
        if (o.reactant) minima.push_back(read_minimum("reactant", *o.reactant));
        if (o.product) minima.push_back(read_minimum("product", *o.product));
        Status status = Status::Done;
        std::string reverse_name = "reverse end", forward_name = "forward end";
        if (!minima.empty()) {
            Trace t = trace(p, minima, o.tolerance);
            for (const std::string& line : t.lines) err += std::string(PROGRAM) + ": " + line + "\n";
            if (t.verdict == Verdict::NotConnected) status = Status::NotConnected;
            if (t.verdict == Verdict::Incomparable) status = Status::Incomparable;
            // The ends are named after the minima the verdict pairs them with.
            for (const auto& [end, role] : t.named)
                if (end == "reverse end" || end == "forward end") (end == "reverse end" ? reverse_name : forward_name) = role;
        }
        std::vector<Written> files = outputs(o, p, rel, reverse_name, forward_name);
        if (!o.table && !o.picture && !o.ends)
            for (const std::string& line : table_lines(p, rel)) out += line + "\n";
        if (int s = write_all(o, files, err)) return s;
        return static_cast<int>(status);
    } catch (const PathFailure& f) {
        err += std::string(PROGRAM) + ": " + f.reason + "\n";
        return static_cast<int>(missing_input(o) ? Status::NotFound : Status::Unusable);
    } catch (const render::Failure& f) {
        err += std::string(PROGRAM) + ": " + *o.picture + ": " + f.what() + "\n";
        return static_cast<int>(Status::RenderFailed);
    }
}

}  // namespace path
