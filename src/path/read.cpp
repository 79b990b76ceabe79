// Recognising the program of a path file and reading it once, run by run;
// joining two branches; the honest ends every path gets from its shape.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "collect/programs.h"
#include "path.h"

namespace path {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

// How a path reader and the collector's reader of each program are made.
struct ProgramReaders {
    collect::Program program;
    std::unique_ptr<PathReader> (*path)();
    std::unique_ptr<collect::ProgramReader> (*values)();
};
constexpr ProgramReaders READERS[] = {
    {collect::Program::Gaussian, gaussian_path_reader, collect::gaussian_reader},
    {collect::Program::Orca, orca_path_reader, collect::orca_reader},
    {collect::Program::Psi4, psi4_path_reader, collect::psi4_reader},
    {collect::Program::Nwchem, nwchem_path_reader, collect::nwchem_reader},
    {collect::Program::Xtb, xtb_path_reader, collect::xtb_reader},
};

// The readers of a program; nullptr for a program whose paths are not read.
const ProgramReaders* readers_of(collect::Program p) {
    for (const ProgramReaders& r : READERS)
        if (r.program == p) return &r;
    return nullptr;
}

// One run of the file: from a banner of its program to the next.
struct Run {
    std::uint64_t line = 0;  // of its banner
    std::unique_ptr<PathReader> reader;
};

// The path of a run that has ended, or why it has none.
struct RunPath {
    std::uint64_t line = 0;
    std::optional<Path> path;
    std::string failure;
};

// Ends a run: its path, or the reason it holds none.
RunPath finish_run(Run& run) {
    RunPath r;
    r.line = run.line;
    try {
        r.path = run.reader->finish();
    } catch (const PathFailure& f) {
        r.failure = f.reason;
    }
    return r;
}

// The path of the file from the runs' paths: the last run's, the earlier
// one with a path named in a note; refused when the last run is an
// unfinished or pathless one after a run with a path (a restart appended
// to its log, or a job that failed), naming both.
Path last_run_path(RunPath last, const std::optional<RunPath>& earlier) {
    auto at = [](std::uint64_t line) { return "the run from line " + std::to_string(line); };
    if (!last.path) {
        if (earlier)
            throw PathFailure{at(last.line) + " (the program's banner again) holds no path (" + last.failure + "), and " +
                              at(earlier->line) + " holds one: give each run as its own file"};
        throw PathFailure{last.failure};
    }
    Path p = std::move(*last.path);
    if (!earlier) return p;
    if (!p.finished)
        throw PathFailure{at(last.line) + " is unfinished (" + p.unfinished + ") and " + at(earlier->line) +
                          " holds a path of its own (a restart appended to its log?): give each run as its own file"};
    p.notes.push_back("the file holds more than one run: the path of the last one, " + at(last.line) +
                      ", is read; " + at(earlier->line) + " holds another path of " +
                      std::to_string(earlier->path->points.size()) +
                      " points, not read (give each run as its own file; two branches of one IRC join)");
    return p;
}

// Reads the file from its banner on, run by run (see read_path_file).
Path read_lines(textio::LineReader& lines, bool with_method) {
    std::string_view line;
    collect::Program program = collect::Program::Gaussian;
    std::uint64_t number = 0;
    bool found = false;
    try {
        found = collect::find_banner(lines, line, program, &number);
    } catch (const collect::ReadFailure& f) {
        throw PathFailure{f.reason};
    }
    if (lines.consumed() == 0) throw PathFailure{"empty file"};
    if (!found)
        throw PathFailure{"not an output of Gaussian, ORCA, Psi4, NWChem, xtb or Q-Chem (no program banner in its first 150 lines)"};
    const ProgramReaders* readers = readers_of(program);
    if (!readers)
        throw PathFailure{std::string(collect::program_name(program)) +
                          " paths are not read (Gaussian, ORCA, Psi4, NWChem and xtb paths are)"};
    const ProgramReaders& make = *readers;
    Run run{number, make.path()};
    std::optional<RunPath> earlier;
    // The collector's reader of the same lines gives the method of the
    // path's energies, for the comparison with the minima's.
    std::unique_ptr<collect::ProgramReader> values = with_method ? make.values() : nullptr;
    // A reader of values that refuses the file leaves the method unknown,
    // not the path unread.
    auto feed = [&values](auto&& step) {
        if (!values) return;
        try {
            step(*values);
        } catch (const collect::ReadFailure&) {
            values.reset();
        }
    };
    bool first = true;
    do {
        if (std::memchr(line.data(), '\0', line.size()) != nullptr)
            throw PathFailure{"binary data (NUL bytes) inside the text"};
        std::string_view text = collect::trim(line);
        // A last line without its line end may be cut anywhere, even inside
        // a number: no value is read from it, only whether it closes the run.
        if (lines.unterminated()) {
            if (!first) {
                run.reader->closing(text);
                feed([&](collect::ProgramReader& v) { v.closing(text); });
            }
            break;
        }
        collect::Program again = program;
        if (!first && collect::recognise(text, again) && again == program) {
            // The program's banner again: a run appended to the file (or a
            // Gaussian job step). A run with a path is kept as the earlier one.
            RunPath ended = finish_run(run);
            if (ended.path) earlier = std::move(ended);
            run = Run{number, make.path()};
            feed([](collect::ProgramReader& v) { v.new_run(); });
        }
        first = false;
        run.reader->line(text, line);
        feed([&](collect::ProgramReader& v) { v.line(text, line); });
        ++number;
    } while (lines.next(line));
    Path p = last_run_path(finish_run(run), earlier);
    p.program = program;
    collect::Reading r;
    feed([&r](collect::ProgramReader& v) { v.finish(r); });
    if (values) p.method = r.method, p.basis = r.basis;
    if (p.kind == Kind::Irc) {
        // An IRC runs along its coordinate whatever order the file printed
        // its points in; the TS is its point 0.
        std::stable_sort(p.points.begin(), p.points.end(),
                         [](const Point& a, const Point& b) { return a.coordinate < b.coordinate; });
        p.ts = -1;
        for (std::size_t i = 0; i < p.points.size() && p.ts < 0; ++i)
            if (p.points[i].number == 0) p.ts = static_cast<int>(i);
        if (p.ts < 0 && !p.points.empty()) throw PathFailure{"the IRC has no TS (point 0)"};
    }
    if (p.points.empty()) throw PathFailure{"the path has no points"};
    if (p.points.size() == 1) throw PathFailure{"the path has only one point"};
    return p;
}

// The lowest point of the points from `from` to `to` (inclusive, in either
// direction), the one nearer `from` on a tie.
std::size_t lowest(const Path& p, std::size_t from, std::size_t to) {
    std::size_t best = from;
    for (std::size_t i = from; i != to;) {
        i = to > from ? i + 1 : i - 1;
        if (p.points[i].energy.value < p.points[best].energy.value) best = i;
    }
    return best;
}

}  // namespace

Path read_path_file(const std::string& name, bool with_method) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw PathFailure{std::string("cannot open: ") + std::strerror(errno)};
    Descriptor guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw PathFailure{"is a directory, not a file"};
    textio::LineReader lines(fd, "output file", name);
    try {
        return read_lines(lines, with_method);
    } catch (const textio::FileError& e) {
        throw PathFailure{std::string("read error: ") + std::strerror(e.sys_errno)};
    }
}

Path join_branches(const Path& a, const Path& b) {
    if (a.kind != Kind::Irc || b.kind != Kind::Irc) throw PathFailure{"only two IRC branches can be joined"};
    if (a.program != b.program) throw PathFailure{"the two files are of different programs"};
    if ((a.forward && a.reverse) || (b.forward && b.reverse) || a.forward == b.forward)
        throw PathFailure{"the two files must hold one branch each, one forward and one reverse"};
    const Path& rev = a.reverse ? a : b;
    const Path& fwd = a.reverse ? b : a;
    const Point& t1 = rev.points[static_cast<std::size_t>(rev.ts)];
    const Point& t2 = fwd.points[static_cast<std::size_t>(fwd.ts)];
    if (std::fabs(t1.energy.value - t2.energy.value) > 1e-6)
        throw PathFailure{"the two branches start from different TS energies (" + t1.energy.text + " and " +
                          t2.energy.text + " hartree)"};
    if (!t1.geometry.empty() && !t2.geometry.empty())
        if (std::string d = order_difference(t1.geometry, t2.geometry); !d.empty())
            throw PathFailure{"the two branches start from TS structures of different atoms: " + d};
    Path p = rev;
    p.points.insert(p.points.end(), fwd.points.begin() + fwd.ts + 1, fwd.points.end());
    p.forward = p.reverse = true;
    p.limit_forward = fwd.limit_forward;
    p.finished = rev.finished && fwd.finished;
    p.unfinished = !rev.finished ? rev.unfinished : fwd.unfinished;
    p.notes.insert(p.notes.end(), fwd.notes.begin(), fwd.notes.end());
    if (p.method.empty()) p.method = fwd.method, p.basis = fwd.basis;
    return p;
}

std::string branch_name(bool reverse) { return reverse ? "reverse" : "forward"; }

void mark_ends(Path& p) {
    if (p.kind != Kind::Irc || p.ts < 0) return;
    const std::size_t ts = static_cast<std::size_t>(p.ts), last = p.points.size() - 1;
    auto branch = [&](bool reverse) {
        std::size_t end = reverse ? 0 : last;
        if (end == ts) return ts;
        std::size_t low = lowest(p, reverse ? ts - 1 : ts + 1, end);
        double rise = (p.points[end].energy.value - p.points[low].energy.value) * hartree_factor(Unit::Kcal);
        if (rise <= OVERSHOOT_KCAL) return end;
        std::size_t past = 0;
        for (std::size_t i = low; i != end;) {
            i = reverse ? i - 1 : i + 1;
            p.points[i].past_minimum = true;
            ++past;
        }
        p.notes.push_back("the " + branch_name(reverse) + " branch steps past its minimum: its last point (" +
                          std::to_string(p.points[end].number) + ") lies " + rounded(rise, false, rise < 1 ? 2 : 1) +
                          " kcal/mol above its lowest point (" + std::to_string(p.points[low].number) +
                          "), where the branch's end is labelled; " + std::to_string(past) +
                          (past == 1 ? " point after it is" : " points after it are") + " flagged past-minimum");
        return low;
    };
    p.reverse_end = p.reverse ? static_cast<int>(branch(true)) : -1;
    p.forward_end = p.forward ? static_cast<int>(branch(false)) : -1;
}

Path mirrored(const Path& p) {
    Path m = p;
    std::reverse(m.points.begin(), m.points.end());
    for (Point& pt : m.points) pt.coordinate = -pt.coordinate;
    const int n = static_cast<int>(p.points.size());
    auto flip = [n](int i) { return i < 0 ? -1 : n - 1 - i; };
    m.ts = flip(p.ts);
    m.reverse = p.forward, m.forward = p.reverse;
    m.limit_reverse = p.limit_forward, m.limit_forward = p.limit_reverse;
    m.reverse_end = flip(p.forward_end), m.forward_end = flip(p.reverse_end);
    return m;
}

}  // namespace path
