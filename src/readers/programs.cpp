// Recognising the program that wrote a file, and reading the file once.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "layout.h"

namespace readers {

namespace {

// How far into a file its program's banner must appear: batch systems may
// put messages before it.
constexpr int BANNER_LINES = 150;
constexpr std::uint64_t BANNER_BYTES = 1 << 20;

// " Gaussian 98:  x86-Linux-G98RevA.11.4": in every Gaussian version.
bool gaussian_version_line(std::string_view s) {
    return s.size() > 12 && s.starts_with("Gaussian ") && s[9] >= '0' && s[9] <= '9' &&
           s[10] >= '0' && s[10] <= '9' && s[11] == ':';
}

// "|                           x T B                           |": the title
// box of every xtb version, also of those without an "xtb version" line.
bool xtb_title_line(std::string_view s) {
    return s.size() > 8 && s.front() == '|' && s.back() == '|' && trim(s.substr(1, s.size() - 2)) == "x T B";
}

// " ridft (host) : TURBOMOLE V7.2 ( 21285 ) ...": a program's header, its
// lower-case name first (aoforce's is "force"); "$coord" and "$energy  SCF
// ..." open the data-group files of the geometry and the energies.
bool turbomole_first_line(std::string_view s) {
    if (s.empty()) return false;
    if (s[0] == '$') return s == "$coord" || (s.starts_with("$energy ") && token_at(s, 1) == "SCF");
    if (s[0] < 'a' || s[0] > 'z') return false;
    std::size_t blank = s.find(' ');
    return blank != std::string_view::npos && blank + 1 < s.size() && s[blank + 1] == '(' &&
           s.find(") : TURBOMOLE ", blank) != std::string_view::npos;
}

constexpr ProgramEntry PROGRAMS[] = {
    {Program::Gaussian, "Gaussian",
     {"Entering Gaussian System", "Entering Link 1 = ", "This is part of the Gaussian(R)", "This is the Gaussian(R)"},
     false, gaussian_version_line, 'G', gaussian_reader, gaussian_path_reader},
    {Program::Orca, "ORCA", {"* O   R   C   A *"}, false, nullptr, 0, orca_reader, orca_path_reader},
    {Program::Psi4, "Psi4", {"PSI4: An Open-Source Ab Initio"}, true, nullptr, 0, psi4_reader, psi4_path_reader},
    {Program::Nwchem, "NWChem", {"Northwest Computational Chemistry Package (NWChem)"}, false, nullptr, 0,
     nwchem_reader, nwchem_path_reader},
    {Program::Xtb, "xtb", {"* xtb version "}, false, xtb_title_line, '|', xtb_reader, xtb_path_reader},
    {Program::Qchem, "Q-Chem", {"Welcome to Q-Chem"}, false, nullptr, 0, qchem_reader, qchem_path_reader},
    {Program::Turbomole, "Turbomole", {}, false, turbomole_first_line, 0, turbomole_reader, nullptr},
};

}  // namespace

namespace {

char lower_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::array<bool, 256> first_characters(const ProgramEntry& e) {
    std::array<bool, 256> first{};
    for (std::string_view b : e.banners) {
        if (b.empty()) continue;
        first[static_cast<unsigned char>(b[0])] = true;
        if (e.any_case) {
            first[static_cast<unsigned char>(lower_case(b[0]))] = true;
            first[static_cast<unsigned char>(upper_case(b[0]))] = true;
        }
    }
    if (e.banner_line != nullptr && e.banner_line_first == 0) first.fill(true);
    if (e.banner_line != nullptr) first[static_cast<unsigned char>(e.banner_line_first)] = true;
    return first;
}

const ProgramEntry& program_entry(Program p) {
    for (const ProgramEntry& e : PROGRAMS)
        if (e.program == p) return e;
    return PROGRAMS[0];
}

bool names_program(const ProgramEntry& e, std::string_view line) {
    if (line.empty()) return false;
    for (std::string_view b : e.banners) {
        if (b.empty()) continue;
        if (e.any_case ? starts_with_nocase(line.substr(0, 1), b.substr(0, 1)) && starts_with_nocase(line, b)
                       : line[0] == b[0] && line.starts_with(b))
            return true;
    }
    return e.banner_line != nullptr && e.banner_line(line);
}

std::string program_list(bool paths_only, std::string_view last_joint) {
    std::string list;
    std::vector<std::string_view> names;
    for (const ProgramEntry& e : PROGRAMS)
        if (!paths_only || e.path_reader != nullptr) names.push_back(e.name);
    for (std::size_t i = 0; i < names.size(); ++i)
        list += std::string(i == 0 ? "" : i + 1 == names.size() ? last_joint : ", ") + std::string(names[i]);
    return list;
}

Descriptor::~Descriptor() { ::close(fd); }

std::string_view program_name(Program p) { return program_entry(p).name; }

bool recognise(std::string_view line, Program& program) {
    line = trim(line);
    for (const ProgramEntry& e : PROGRAMS) {
        if (names_program(e, line)) {
            program = e.program;
            return true;
        }
    }
    return false;
}

namespace {

// Lines that only a reaction-path run prints, by program: such a file's
// last energy is a point of the path (an end of an IRC, an image of a
// band), not a structure of its own.
struct PathMarker {
    Program program;
    std::string_view start;  // the trimmed line begins with it
    std::string_view what;
};
constexpr PathMarker PATH_MARKERS[] = {
    {Program::Gaussian, "IRC-IRC-IRC", "a Gaussian IRC"},
    {Program::Psi4, "@IRC", "a Psi4 IRC"},
    {Program::Nwchem, "Forward IRC optimization", "an NWChem IRC (mepgs)"},
    {Program::Nwchem, "Backward IRC optimization", "an NWChem IRC (mepgs)"},
    {Program::Orca, "Intrinsic Reaction Coordinate Calculation", "an ORCA IRC"},
    {Program::Orca, "IRC PATH SUMMARY", "an ORCA IRC"},
    {Program::Orca, "Nudged Elastic Band Calculation", "an ORCA NEB"},
    {Program::Qchem, "Starting direction for rxn path", "a Q-Chem reaction path (rpath)"},
};

// What path run the line shows, or "".
std::string_view path_marker(Program program, std::string_view text) {
    if (text.empty() || (text[0] != 'I' && text[0] != '@' && text[0] != 'F' && text[0] != 'B' && text[0] != 'N' &&
                          text[0] != 'S'))
        return {};
    for (const PathMarker& m : PATH_MARKERS)
        if (m.program == program && text.starts_with(m.start)) return m.what;
    return {};
}

// Hands the lines from the banner line `line` on to the program's reader.
// Returns the path run the lines show ("a Psi4 IRC"), or "".
std::string_view feed(textio::LineReader& lines, std::string_view line, const ProgramEntry& e, ProgramReader& reader) {
    const std::array<bool, 256> banner_starts = first_characters(e);
    bool first = true;
    std::string_view path;
    do {
        // A last line without its line end may be cut anywhere, even inside
        // a number: no value is read from it, only whether it closes the run.
        if (lines.unterminated()) {
            if (!first) reader.closing(trim(line));
            break;
        }
        std::string_view text = trim(line);
        // The program's banner again: a run appended to the file, or the
        // next job step of a Gaussian input.
        if (!first && !text.empty() && banner_starts[static_cast<unsigned char>(text[0])] && names_program(e, text))
            reader.new_run();
        first = false;
        if (path.empty()) path = path_marker(e.program, text);
        reader.line(text, line);
    } while (lines.next(line));
    return path;
}

Reading read_lines(textio::LineReader& lines) {
    std::string_view line;
    Program program = Program::Gaussian;
    bool found = find_banner(lines, line, program);
    if (lines.consumed() == 0) throw ReadFailure{"empty file"};
    if (!found)
        throw ReadFailure{"not an output of " + program_list() + " (no program banner in its first " +
                          std::to_string(BANNER_LINES) + " lines)"};
    std::unique_ptr<ProgramReader> reader = program_entry(program).reader();
    std::string_view path = feed(lines, line, program_entry(program), *reader);
    Reading reading;
    reading.program = program;
    reader->finish(reading);
    reading.path = path;
    return reading;
}

}  // namespace

bool read_program_file(const std::string& path, Program program, ProgramReader& reader) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ReadFailure{std::string("cannot open: ") + std::strerror(errno)};
    Descriptor guard{fd};
    try {
        textio::LineReader lines(fd, "output file", "");
        std::string_view line;
        Program found = program;
        if (!find_banner(lines, line, found) || found != program) return false;
        feed(lines, line, program_entry(program), reader);
        return true;
    } catch (const textio::FileError& e) {
        throw ReadFailure{std::string("read error: ") + std::strerror(e.sys_errno)};
    }
}

bool find_banner(textio::LineReader& lines, std::string_view& line, Program& program, std::uint64_t* banner_line) {
    bool found = false;
    int n = 0;
    for (; !found && n < BANNER_LINES && lines.consumed() < BANNER_BYTES && lines.next(line);) {
        if (std::memchr(line.data(), '\0', line.size()) != nullptr)
            throw ReadFailure{"binary file (it holds NUL bytes), not a program's text output"};
        found = recognise(line, program);
        // The rest of a cut line would be read up to its line end, which a
        // stream without line ends never has.
        if (!found && lines.cut())
            throw ReadFailure{"not an output of " + program_list() + " (a line of more than " +
                              std::to_string(textio::LineReader::MAX_LINE) + " characters before any program banner)"};
        ++n;
    }
    if (banner_line) *banner_line = static_cast<std::uint64_t>(n);
    return found;
}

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
    Descriptor guard{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return read_turbomole_directory(path);
    return read_output(fd);
}

}  // namespace readers
