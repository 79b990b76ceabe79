// The program: arguments, the path read and checked, the minima compared,
// the table, the end structures and the picture written through the safe
// writer.
#include <algorithm>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "readers/layout.h"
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
    "Reads the path of an IRC, a NEB or a scan from a Gaussian, ORCA, Psi4, NWChem, xtb or\n"
    "Q-Chem output file (two files: the two branches of one IRC, as Psi4 runs them) and writes its\n"
    "table, its picture and its end structures; compares the ends with optimised minima.\n"
    "\n"
    "  --table FILE          the path as a tab-separated table (default: standard output\n"
    "                        when neither -o nor --ends is given; - for standard output)\n"
    "  -o FILE               the picture: FILE.svg, FILE.pdf or FILE.png\n"
    "  --format F            svg, pdf or png: the picture's format whatever its name\n"
    "                        (needed for -o -, standard output)\n"
    "  --dpi N               pixels per inch of a PNG picture, 10 to 2400 (default 300)\n"
    "  --title TEXT          title above the picture\n"
    "  --unit U              kcal (default), kj, ev or hartree: the relative energies\n"
    "  --relative-to Z       ts (default for an IRC), start (default for a scan and a NEB),\n"
    "                        lowest, or reactant or product: the matched minimum's own\n"
    "                        energy (the matched end's when the methods differ)\n"
    "  --ends PREFIX         the end structures as PREFIX-reverse.xyz and PREFIX-forward.xyz\n"
    "                        (one branch: its end only; a scan: PREFIX-lowest.xyz and\n"
    "                        PREFIX-highest.xyz)\n"
    "  --reactant FILE       an optimised minimum (any output the collector reads)\n"
    "  --product FILE        the other minimum\n"
    "  --rmsd A              RMSD tolerance in Angstrom for a match (default 0.3)\n"
    "  --reactant-left       draw the end that matches the reactant on the left, mirrored\n"
    "                        if need be (the default when a reactant or product is given)\n"
    "  --as-read             draw the path as the file runs it, reverse branch on the left\n"
    "  --allow-unfinished    use the points of a run that stopped early\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done (and the path connects the given minima); 1 no usable path\n"
    "(nothing written); 29 an input file does not exist (the same); 2 wrong arguments\n"
    "(an option given twice too); 3 the path does not connect the given minima;\n"
    "4 a path end and a minimum differ in their atoms or their order; 5 the picture could\n"
    "not be rendered (nothing written); 6 minima given but the path's ends have no\n"
    "geometry (ORCA): table and picture written, not traced; 9, 29, 30, 38, 39, 42, 43 a\n"
    "file could not be written (30: it would replace an input or another file of the\n"
    "run); the files are put in place only when all have been written.\n"
    "\n"
    "An IRC branch that steps past its minimum ends at its lowest point (the points\n"
    "after it flagged past-minimum); a matched minimum of the path's method labels its\n"
    "end with its own energy; a branch stopped by a limit of points ends as \"end of run\".\n";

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
    bool reactant_left = false, as_read = false;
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
            if (!zero_from_word(value(args, i), z))
                throw UsageError{"--relative-to takes ts, start, lowest, reactant or product, not \"" + args[i] + "\""};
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
        } else if (a == "--reactant-left") {
            o.reactant_left = true;
        } else if (a == "--as-read") {
            o.as_read = true;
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
    if (o.reactant_left && o.as_read) throw UsageError{"--reactant-left and --as-read ask for opposite directions"};
    if (o.reactant_left && !o.reactant && !o.product)
        throw UsageError{"--reactant-left needs --reactant or --product: the end it names is found by them"};
    if (o.zero == Zero::Reactant && !o.reactant) throw UsageError{"--relative-to reactant needs --reactant"};
    if (o.zero == Zero::Product && !o.product) throw UsageError{"--relative-to product needs --product"};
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

// The path of the inputs: read, joined, its ends marked. With two files,
// what is said of one names it.
Path read_inputs(const Options& o) {
    const bool with_method = o.reactant || o.product;
    std::vector<Path> paths;
    for (const std::string& in : o.inputs) {
        try {
            paths.push_back(read_path_file(in, with_method));
        } catch (const PathFailure& f) {
            throw PathFailure{in + ": " + f.reason};
        }
        if (o.inputs.size() == 2) {
            Path& p = paths.back();
            if (!p.finished) p.unfinished = in + ": " + p.unfinished;
            for (std::string& n : p.notes) n = in + ": " + n;
        }
    }
    Path p;
    if (paths.size() == 2) {
        try {
            p = join_branches(paths[0], paths[1]);
        } catch (const PathFailure& f) {
            throw PathFailure{o.inputs[0] + ", " + o.inputs[1] + ": " + f.reason};
        }
    } else {
        p = std::move(paths[0]);
    }
    const std::size_t before = p.notes.size();
    mark_ends(p);
    // A branch's note names the file of that branch.
    if (paths.size() == 2)
        for (std::size_t i = before; i < p.notes.size(); ++i) {
            const bool reverse = p.notes[i].starts_with("the reverse");
            p.notes[i] = o.inputs[paths[0].reverse == reverse ? 0 : 1] + ": " + p.notes[i];
        }
    return p;
}

Minimum read_minimum(const std::string& role, const std::string& file) {
    readers::Reading r;
    try {
        r = readers::read_output_file(file);
    } catch (const readers::ReadFailure& f) {
        throw PathFailure{file + ": " + f.reason};
    }
    if (r.geometry.empty()) throw PathFailure{file + ": the " + role + "'s file prints no coordinates of its final geometry"};
    if (r.ending != readers::Ending::Normal)
        throw PathFailure{file + ": the " + role + "'s run did not end normally (" + r.ending_detail + ")"};
    const readers::Decimal* e = r.value(readers::Kind::Electronic);
    return Minimum{role, file, r.geometry, e ? std::optional<readers::Decimal>(*e) : std::nullopt, r.method, r.basis};
}

// A method and basis as messages write them ("B3LYP/6-31G*", "an unknown method").
std::string method_words(const std::string& method, const std::string& basis) {
    if (method.empty()) return "a method the file does not name";
    return method + (basis.empty() ? "" : "/" + basis);
}

// A minimum's energy is on the path's scale only when both name the same
// method and basis.
bool same_method(const Path& p, const Minimum& m) {
    return !p.method.empty() && !m.method.empty() && readers::method_key(p.method) == readers::method_key(m.method) &&
           readers::equals_nocase(p.basis, m.basis);
}

// What the tracing decided for one end: its point and the minimum it is.
struct MatchedEnd {
    std::string end;       // "reverse end", "forward end", "first image", "last image"
    std::size_t index = 0; // its point
    const Minimum* minimum = nullptr;
    bool own_energy = false;  // the minimum's energy is on the path's scale
};

// The ends of the path with the minimum each matched (none when the
// tracing matched none).
std::vector<MatchedEnd> matched_ends(const Path& p, const Trace& t, const std::vector<Minimum>& minima) {
    std::vector<MatchedEnd> out;
    auto [first, last] = end_points(p);
    for (const auto& [end, role] : t.named) {
        MatchedEnd m;
        m.end = end;
        m.index = end == "reverse end" || end == "first image" ? first : last;
        for (const Minimum& min : minima)
            if (min.role == role) m.minimum = &min;
        m.own_energy = m.minimum && m.minimum->energy && same_method(p, *m.minimum);
        out.push_back(m);
    }
    return out;
}

// The zero of the relative energies: a point's energy, or a matched
// minimum's own (the matched end's when the methods differ). Throws
// PathFailure naming the minimum when it matches no end.
readers::Decimal zero_energy(const Path& p, Zero zero, const std::vector<MatchedEnd>& matched, const Options& o,
                             std::string& err) {
    if (zero != Zero::Reactant && zero != Zero::Product) return p.points[zero_index(p, zero)].energy;
    const std::string role = zero == Zero::Reactant ? "reactant" : "product";
    for (const MatchedEnd& m : matched) {
        if (m.minimum->role != role) continue;
        if (m.own_energy) return *m.minimum->energy;
        err += std::string(PROGRAM) + ": warning: " + m.minimum->file + ": the energies are relative to the path's " +
               m.end + " (point " + std::to_string(p.points[m.index].number) + "), not to the " + role +
               "'s own energy: it was computed with " + method_words(m.minimum->method, m.minimum->basis) +
               ", the path with " + method_words(p.method, p.basis) + "\n";
        return p.points[m.index].energy;
    }
    throw PathFailure{(role == "reactant" ? *o.reactant : *o.product) + ": --relative-to " + role +
                      ": the " + role + " matches no end of the path, so the energies have no zero"};
}

// The labels of an IRC's or a NEB's ends: the minimum each matched (with
// its own energy relative to the zero when on the path's scale), "end of
// run" for a branch stopped by a limit, else the end's name.
std::vector<EndLabel> end_labels(const Path& p, const std::vector<MatchedEnd>& matched, const readers::Decimal& zero,
                                 Unit unit) {
    std::vector<EndLabel> out;
    auto [first, last] = end_points(p);
    struct Side {
        bool present;
        std::size_t index;
        const char* end;
        bool limit;
    };
    const bool neb = p.kind == Kind::Neb;
    const Side sides[2] = {{neb || p.reverse, first, neb ? "first image" : "reverse end", p.limit_reverse},
                           {neb || p.forward, last, neb ? "last image" : "forward end", p.limit_forward}};
    for (const Side& side : sides) {
        if (!side.present) continue;
        EndLabel label{side.index, side.limit ? "end of run" : side.end, std::nullopt};
        for (const MatchedEnd& m : matched) {
            if (m.end != side.end) continue;
            label.name = m.minimum->role;
            if (m.own_energy) label.minimum = relative_energy(*m.minimum->energy, zero, unit);
        }
        out.push_back(label);
    }
    return out;
}

// Warnings about the minima's energies: another method than the path's.
void say_methods(const Path& p, const std::vector<MatchedEnd>& matched, std::string& err) {
    for (const MatchedEnd& m : matched) {
        if (m.own_energy) continue;
        err += std::string(PROGRAM) + ": warning: " + m.minimum->file + ": the " + m.end +
               " is labelled with the path's energy, not the " + m.minimum->role + "'s own: " +
               (m.minimum->energy ? "it was computed with " + method_words(m.minimum->method, m.minimum->basis) +
                                        ", the path with " + method_words(p.method, p.basis)
                                  : std::string("its file gives no final energy")) +
               "\n";
    }
}

// True when the picture is to be drawn mirrored: the reactant matched the
// right-hand end or the product the left-hand one, and the user did not ask
// for the file's direction.
bool mirror_picture(const Options& o, const Path& p, const std::vector<MatchedEnd>& matched) {
    if (o.as_read || p.kind == Kind::Scan) return false;
    for (const MatchedEnd& m : matched) {
        const bool right = m.end == "forward end" || m.end == "last image";
        if ((m.minimum->role == "reactant") == right) return true;
    }
    return false;
}

// What the run writes, from the path and what the tracing decided.
struct Drawing {
    const Path* table_path;       // the file's order
    std::vector<double> table_rel;
    std::optional<double> optimised_ts;
    Path picture_path;            // mirrored when the reactant is on the right
    std::vector<double> picture_rel;
    PictureOptions picture;
};

// The files the options ask for, made (the picture rendered) before any
// is written. Throws PathFailure when an end structure has no geometry.
std::vector<Written> outputs(const Options& o, const Path& p, const Drawing& d) {
    std::vector<Written> w;
    if (o.table) w.push_back({*o.table, "the table", table_lines(p, d.table_rel, d.optimised_ts)});
    if (o.picture) {
        PictureOptions po = d.picture;
        po.title = o.title;
        std::vector<std::string> svg = picture(d.picture_path, d.picture_rel, o.unit, po);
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
            bool past;  // the branch's last point lies beyond it
        };
        const bool scan = p.kind == Kind::Scan, irc = p.kind == Kind::Irc;
        const End ends[2] = {
            {scan ? "lowest" : irc ? "reverse" : "first", a, !irc || p.reverse, irc && p.points.front().past_minimum},
            {scan ? "highest" : irc ? "forward" : "last", b, !irc || p.forward, irc && p.points.back().past_minimum}};
        for (const End& e : ends) {
            if (!e.present) continue;
            const Point& pt = p.points[e.index];
            if (pt.geometry.empty())
                throw PathFailure{o.inputs[0] + ": the file prints no geometry of the path's " + e.name + " end point" +
                                  (p.program == readers::Program::Orca ? " (ORCA writes them to its trajectory files)" : "")};
            std::string what = e.past ? std::string(e.name) + " end of the path (the branch's lowest point)"
                                      : std::string(e.name) + " end of the path";
            w.push_back({*o.ends + "-" + e.name + ".xyz", std::string("the ") + e.name + " end's structure",
                         xyz_lines(pt.geometry, what + ", point " + std::to_string(pt.number) + ", E = " + pt.energy.text +
                                                    " hartree")});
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

// Writes every file, all or none: each is written beside its target, and
// only when every one is complete are they put in place; a failure leaves
// every old file as it was and no temporary file.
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
        for (auto& f : open) f->complete();
        for (auto& f : open) f->commit();
    } catch (const textio::FileError& e) {
        for (auto& f : open)
            if (f) f->abandon();
        err += std::string(PROGRAM) + ": " + e.report() + "\n";
        return e.status();
    }
    return 0;
}

// The path, traced and drawn: the statuses of a run after its arguments.
int draw(const Options& o, std::string& out, std::string& err) {
    Path p = read_inputs(o);
    const std::string source = o.inputs.size() == 2 ? o.inputs[0] + ", " + o.inputs[1] : o.inputs[0];
    // With two files the reason names its file.
    const std::string about = o.inputs.size() == 2 ? "" : source + ": ";
    if (!p.finished && !o.allow_unfinished)
        throw PathFailure{about + "unfinished: " + p.unfinished + " (" + std::to_string(p.points.size()) +
                          " points read; --allow-unfinished uses them)"};
    if (!p.finished) err += std::string(PROGRAM) + ": warning: " + about + "unfinished: " + p.unfinished + "\n";
    for (const std::string& n : p.notes) err += std::string(PROGRAM) + ": warning: " + about + n + "\n";

    std::vector<Minimum> minima;
    if (o.reactant) minima.push_back(read_minimum("reactant", *o.reactant));
    if (o.product) minima.push_back(read_minimum("product", *o.product));
    Status status = Status::Done;
    std::vector<MatchedEnd> matched;
    std::optional<Trace> traced;
    if (!minima.empty()) {
        try {
            traced = trace(p, minima, o.tolerance);
        } catch (const PathFailure& f) {
            // The table and the picture are still of use without the tracing.
            err += std::string(PROGRAM) + ": " + about + "not traced: " + f.reason + "\n";
            status = Status::NotTraced;
        }
    }
    if (traced) {
        const Trace& t = *traced;
        for (const std::string& line : t.lines) err += std::string(PROGRAM) + ": " + line + "\n";
        if (t.verdict == Verdict::NotConnected) status = Status::NotConnected;
        if (t.verdict == Verdict::Incomparable) status = Status::Incomparable;
        matched = matched_ends(p, t, minima);
        say_methods(p, matched, err);
    }
    Zero zero = o.zero ? *o.zero : p.kind == Kind::Irc ? Zero::Ts : Zero::Start;
    if ((zero == Zero::Reactant || zero == Zero::Product) && status != Status::Done) {
        if (status == Status::NotTraced) {
            err += std::string(PROGRAM) + ": --relative-to " + (zero == Zero::Reactant ? "reactant" : "product") +
                   " needs the tracing: nothing written\n";
            return static_cast<int>(status);
        }
        err += std::string(PROGRAM) + ": " + (zero == Zero::Reactant ? *o.reactant : *o.product) +
               ": --relative-to " + (zero == Zero::Reactant ? "reactant" : "product") +
               ": the minimum matches no end of the path, so the energies have no zero (nothing written)\n";
        return static_cast<int>(status);
    }
    const readers::Decimal zero_e = zero_energy(p, zero, matched, o, err);

    Drawing d;
    d.table_rel = relative_energies(p, zero_e, o.unit);
    if (p.optimised_ts) d.optimised_ts = relative_energy(p.optimised_ts->energy, zero_e, o.unit);
    d.picture.optimised_ts = d.optimised_ts;
    d.picture.ends = end_labels(p, matched, zero_e, o.unit);
    if (mirror_picture(o, p, matched)) {
        d.picture_path = mirrored(p);
        d.picture_rel.assign(d.table_rel.rbegin(), d.table_rel.rend());
        const std::size_t n = p.points.size();
        for (EndLabel& e : d.picture.ends) e.index = n - 1 - e.index;
        std::reverse(d.picture.ends.begin(), d.picture.ends.end());  // left to right
        if (o.picture)
            err += std::string(PROGRAM) + ": the picture is drawn mirrored, the reactant's end on the left (coordinates "
                                          "negated); the table and the end structures keep the file's direction\n";
    } else {
        d.picture_path = p;
        d.picture_rel = d.table_rel;
    }
    std::vector<Written> files = outputs(o, p, d);
    if (!o.table && !o.picture && !o.ends)
        for (const std::string& line : table_lines(p, d.table_rel, d.optimised_ts)) out += line + "\n";
    if (int s = write_all(o, files, err)) return s;
    return static_cast<int>(status);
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
        return draw(o, out, err);
    } catch (const PathFailure& f) {
        err += std::string(PROGRAM) + ": " + f.reason + "\n";
        return static_cast<int>(missing_input(o) ? Status::NotFound : Status::Unusable);
    } catch (const render::Failure& f) {
        err += std::string(PROGRAM) + ": " + *o.picture + ": " + f.what() + "\n";
        return static_cast<int>(Status::RenderFailed);
    }
}

}  // namespace path
