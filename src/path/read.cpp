// Recognising the program of a path file and reading it once; joining two
// branches; the notes every path gets from its shape.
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

std::unique_ptr<PathReader> reader_for(collect::Program p) {
    switch (p) {
    case collect::Program::Gaussian: return gaussian_path_reader();
    case collect::Program::Psi4: return psi4_path_reader();
    case collect::Program::Nwchem: return nwchem_path_reader();
    case collect::Program::Xtb: return xtb_path_reader();
    case collect::Program::Orca:
    case collect::Program::Turbomole: break;
    }
    return nullptr;
}

Path read_lines(textio::LineReader& lines) {
    std::string_view line;
    collect::Program program = collect::Program::Gaussian;
    bool found = false;
    try {
        found = collect::find_banner(lines, line, program);
    } catch (const collect::ReadFailure& f) {
        throw PathFailure{f.reason};
    }
    if (lines.consumed() == 0) throw PathFailure{"empty file"};
    if (!found)
        throw PathFailure{"not an output of Gaussian, Psi4, NWChem or xtb (no program banner in its first 150 lines)"};
    std::unique_ptr<PathReader> reader = reader_for(program);
    if (!reader)
        throw PathFailure{std::string(collect::program_name(program)) + " paths are not read yet (Gaussian, Psi4, NWChem and xtb are)"};
    do {
        if (std::memchr(line.data(), '\0', line.size()) != nullptr)
            throw PathFailure{"binary data (NUL bytes) inside the text"};
        reader->line(collect::trim(line), line);
    } while (lines.next(line));
    Path p = reader->finish();
    p.program = program;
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

}  // namespace

Path read_path_file(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw PathFailure{std::string("cannot open: ") + std::strerror(errno)};
    Descriptor guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw PathFailure{"is a directory, not a file"};
    textio::LineReader lines(fd, "output file", name);
    try {
        return read_lines(lines);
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
    Path p = rev;
    p.points.insert(p.points.end(), fwd.points.begin() + fwd.ts + 1, fwd.points.end());
    p.forward = p.reverse = true;
    p.finished = rev.finished && fwd.finished;
    p.unfinished = !rev.finished ? rev.unfinished : fwd.unfinished;
    p.notes.insert(p.notes.end(), fwd.notes.begin(), fwd.notes.end());
    return p;
}

void note_shape(Path& p) {
    if (p.kind != Kind::Irc || p.points.size() < 3) return;
    auto check = [&](std::size_t end, std::size_t before, const char* which) {
        double rise = p.points[end].energy.value - p.points[before].energy.value;
        if (rise > 1e-6)
            p.notes.push_back(std::string("the ") + which + " end rises again: its last point is " +
                              rounded(rise * hartree_factor(Unit::Kcal), false) +
                              " kcal/mol above the one before it (the path stepped past the minimum)");
    };
    if (p.reverse && p.ts >= 2) check(0, 1, "reverse");
    if (p.forward && p.points.size() - static_cast<std::size_t>(p.ts) >= 3)
        check(p.points.size() - 1, p.points.size() - 2, "forward");
}

}  // namespace path
