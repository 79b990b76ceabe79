// Reading a path file once, run by run: the program recognised by its
// banner, each run's lines handed to the program's path reader (and, for
// the method of the energies, to its reader of values), the last run's
// path taken.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "layout.h"

namespace readers {

namespace {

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
    Program program = Program::Gaussian;
    std::uint64_t number = 0;
    bool found = false;
    try {
        found = find_banner(lines, line, program, &number);
    } catch (const ReadFailure& f) {
        throw PathFailure{f.reason};
    }
    if (lines.consumed() == 0) throw PathFailure{"empty file"};
    if (!found)
        throw PathFailure{"not an output of " + program_list() + " (no program banner in its first 150 lines)"};
    const ProgramEntry& make = program_entry(program);
    if (make.path_reader == nullptr)
        throw PathFailure{std::string(program_name(program)) + " paths are not read (" +
                          program_list(true, " and ") + " paths are)"};
    const std::array<bool, 256> banner_starts = first_characters(make);
    Run run{number, make.path_reader()};
    std::optional<RunPath> earlier;
    // The collector's reader of the same lines gives the method of the
    // path's energies, for the comparison with the minima's.
    std::unique_ptr<ProgramReader> values = with_method ? make.reader() : nullptr;
    // A reader of values that refuses the file leaves the method unknown,
    // not the path unread.
    auto feed = [&values](auto&& step) {
        if (!values) return;
        try {
            step(*values);
        } catch (const ReadFailure&) {
            values.reset();
        }
    };
    bool first = true;
    do {
        if (std::memchr(line.data(), '\0', line.size()) != nullptr)
            throw PathFailure{"binary data (NUL bytes) inside the text"};
        std::string_view text = trim(line);
        // A last line without its line end may be cut anywhere, even inside
        // a number: no value is read from it, only whether it closes the run.
        if (lines.unterminated()) {
            if (!first) {
                run.reader->closing(text);
                feed([&](ProgramReader& v) { v.closing(text); });
            }
            break;
        }
        Program again = program;
        // Most lines differ from every banner of the program in their first
        // character: only the others are asked.
        if (!first && !text.empty() && banner_starts[static_cast<unsigned char>(text[0])] &&
            recognise(text, again) && again == program) {
            // The program's banner again: a run appended to the file (or a
            // Gaussian job step). A run with a path is kept as the earlier one.
            RunPath ended = finish_run(run);
            if (ended.path) earlier = std::move(ended);
            run = Run{number, make.path_reader()};
            feed([](ProgramReader& v) { v.new_run(); });
        }
        first = false;
        run.reader->line(text, line);
        feed([&](ProgramReader& v) { v.line(text, line); });
        ++number;
    } while (lines.next(line));
    Path p = last_run_path(finish_run(run), earlier);
    p.program = program;
    Reading r;
    feed([&r](ProgramReader& v) { v.finish(r); });
    if (values) p.method = r.method, p.basis = r.basis;
    if (p.kind == PathKind::Irc) {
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

std::string branch_name(bool reverse) { return reverse ? "reverse" : "forward"; }

}  // namespace readers
