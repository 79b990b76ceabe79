// Recognising the program that wrote a file, and reading the file once.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "programs.h"

namespace collect {

namespace {

// How far into a file its program's banner must appear: batch systems may
// put messages before it.
constexpr int BANNER_LINES = 150;
// The banner search stops at whichever limit comes first: 150 lines or 1 MiB consumed, so a file
// of very long lines is not scanned far.
constexpr std::uint64_t BANNER_BYTES = 1 << 20;

// One row of the banner table; when any_case is set, recognise compares the start of the line
// without regard to case.
struct Banner {
    std::string_view text;  // the line begins with it (after its blanks)
    Program program;
    bool any_case;
};

// Lines, not bare words: ORCA and NWChem outputs mention "Gaussian".
constexpr Banner BANNERS[] = {
    {"Entering Gaussian System", Program::Gaussian, false},
    {"Entering Link 1 = ", Program::Gaussian, false},
    {"This is part of the Gaussian(R)", Program::Gaussian, false},
    {"This is the Gaussian(R)", Program::Gaussian, false},
    {"* O   R   C   A *", Program::Orca, false},
    {"PSI4: An Open-Source Ab Initio", Program::Psi4, true},
    {"Northwest Computational Chemistry Package (NWChem)", Program::Nwchem, false},
    {"* xtb version ", Program::Xtb, false},
};

// " Gaussian 98:  x86-Linux-G98RevA.11.4": in every Gaussian version.
bool gaussian_version_line(std::string_view s) {
    // The size check keeps indexes 9 to 11 in range; "Gaussian 16: ES64L-G16RevC.01" passes,
    // "Gaussian, Inc." does not.
    return s.size() > 12 && s.starts_with("Gaussian ") && s[9] >= '0' && s[9] <= '9' &&
           s[10] >= '0' && s[10] <= '9' && s[11] == ':';
}

// Maps each program found by recognise to its reader; nullptr is reached only for a value outside
// the enumerators.
std::unique_ptr<ProgramReader> reader_for(Program p) {
    switch (p) {
    case Program::Gaussian: return gaussian_reader();
    case Program::Orca: return orca_reader();
    case Program::Psi4: return psi4_reader();
    case Program::Nwchem: return nwchem_reader();
    case Program::Xtb: return xtb_reader();
    }
    return nullptr;
}

// Closes a descriptor when the reading ends, also by an exception.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

// Leading and trailing blanks are trimmed first; the first banner that matches wins, and program
// is left unchanged when nothing matches.
bool recognise(std::string_view line, Program& program) {
    line = trim(line);
    for (const Banner& b : BANNERS) {
        if (b.any_case ? starts_with_nocase(line, b.text) : line.starts_with(b.text)) {
            program = b.program;
            return true;
        }
    }
    if (gaussian_version_line(line)) {
        program = Program::Gaussian;
        return true;
    }
    return false;
}

namespace {

Reading read_lines(textio::LineReader& lines) {
    std::string_view line;
    Program program = Program::Gaussian;
    bool found = false;
    // The loop ends on a found banner, 150 lines, 1 MiB consumed or end of input, whichever comes
    // first.
    for (int n = 0; !found && n < BANNER_LINES && lines.consumed() < BANNER_BYTES && lines.next(line);) {
        // NUL bytes are checked only while the banner is being searched for.
        if (std::memchr(line.data(), '\0', line.size()) != nullptr)
            throw ReadFailure{"binary file (it holds NUL bytes), not a program's text output"};
        found = recognise(line, program);
        ++n;
    }
    if (lines.consumed() == 0) throw ReadFailure{"empty file"};
    if (!found)
        throw ReadFailure{"not an output of Gaussian, ORCA, Psi4, NWChem or xtb (no program banner in its first 150 lines)"};
    std::unique_ptr<ProgramReader> reader = reader_for(program);
    // This is a do-while because `line` still holds the banner line, so the reader sees it too,
    // for instance its version.
    do {
        reader->line(trim(line), line);
    } while (lines.next(line));
    Reading reading;
    reading.program = program;
    reader->finish(reading);
    return reading;
}

}  // namespace

// Read errors become a ReadFailure with the system message; a ReadFailure from read_lines passes
// through unchanged.
Reading read_output(int fd) {
    textio::LineReader lines(fd, "output file", "");
    try {
        return read_lines(lines);
    } catch (const textio::FileError& e) {
        throw ReadFailure{std::string("read error: ") + std::strerror(e.sys_errno)};
    }
}

Reading read_output_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ReadFailure{std::string("cannot open: ") + std::strerror(errno)};
    // The guard closes fd on every exit, including the throw for a directory below.
    Descriptor guard{fd};
    struct stat st {};
    // A failing fstat is not an error here: reading goes on.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw ReadFailure{"is a directory, not a file"};
    return read_output(fd);
}

}  // namespace collect
