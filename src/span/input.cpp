// The cycle's states from a table or from a pathway of a diagram file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <set>

#include "plot/plot.h"
#include "span/program.h"

namespace span {

namespace {

constexpr std::string_view TABLE_HEADER = "label\tkind\tenergy";

// An open file descriptor, closed when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

// The file opened for reading; throws textio::FileError.
int open_input(const std::string& name, const char* stream) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw textio::FileError(textio::failure_from_errno(err, textio::Failure::CannotOpen), stream, name, err);
    }
    return fd;
}

// Reads every line of a file into `take(line, number)`, refusing a line
// longer than the reader keeps and a last line without its line end (a
// file cut off while it was written).
template <class Take>
void each_line(const std::string& name, const char* stream, Take take) {
    Descriptor file{open_input(name, stream)};
    textio::LineReader lines(file.fd, stream, name);
    std::string_view line;
    int number = 0;
    while (lines.next(line)) {
        ++number;
        if (lines.cut())
            throw InputError(number, "longer than " + std::to_string(textio::LineReader::MAX_LINE) + " characters");
        if (lines.unterminated())
            throw InputError(number, "the last line has no line end: the file may have been cut off");
        take(line, number);
    }
}

// A number that is the whole field, finite.
bool read_energy(std::string_view field, double& value) {
    if (!field.empty() && field[0] == '+') field.remove_prefix(1);
    auto res = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && res.ec == std::errc() && res.ptr == field.data() + field.size() && std::isfinite(value);
}

// The text without its leading and trailing blanks.
std::string_view trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The pathways of the records: a pathway goes on while the position grows.
std::vector<std::vector<const plot::Record*>> pathways(const std::vector<plot::Record>& records) {
    std::vector<std::vector<const plot::Record*>> out;
    for (const plot::Record& r : records) {
        if (out.empty() || !(r.position > out.back().back()->position)) out.emplace_back();
        out.back().push_back(&r);
    }
    return out;
}

// The pathways' names for a message: "L1", "L2" (an unnamed one by its line).
std::string quoted_names(const std::vector<std::vector<const plot::Record*>>& paths) {
    std::string names;
    for (const auto& p : paths) {
        if (!names.empty()) names += ", ";
        names += p.front()->comment.empty() ? "(no name, line " + std::to_string(p.front()->line) + ")"
                                            : "\"" + p.front()->comment + "\"";
    }
    return names;
}

// The one pathway asked for (or the only one).
const std::vector<const plot::Record*>& chosen(const std::vector<std::vector<const plot::Record*>>& paths,
                                                const std::optional<std::string>& name) {
    if (!name) {
        if (paths.size() > 1)
            throw InputError(0, "the diagram holds " + std::to_string(paths.size()) + " pathways (" + quoted_names(paths) +
                                    "); choose one with --pathway NAME");
        return paths.front();
    }
    const std::vector<const plot::Record*>* found = nullptr;
    for (const auto& p : paths) {
        if (p.front()->comment != *name) continue;
        if (found)
            throw InputError(p.front()->line, "a second pathway is named \"" + *name + "\" (the first begins on line " +
                                                  std::to_string(found->front()->line) + ")");
        found = &p;
    }
    if (!found) throw InputError(0, "no pathway is named \"" + *name + "\"; its pathways: " + quoted_names(paths));
    return *found;
}

}  // namespace

Listing read_table(const std::string& name) {
    Listing listing;
    each_line(name, "table", [&](std::string_view line, int number) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (number == 1) {
            if (line != TABLE_HEADER)
                throw InputError(1, "the table's first line must be the header label<TAB>kind<TAB>energy");
            return;
        }
        std::string_view field[3];
        std::size_t start = 0;
        for (int f = 0; f < 3; ++f) {
            std::size_t tab = f < 2 ? line.find('\t', start) : std::string_view::npos;
            if (f < 2 && tab == std::string_view::npos)
                throw InputError(number, "a row holds three fields separated by tabs: label, kind, energy");
            field[f] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
            start = tab + 1;
        }
        if (field[2].find('\t') != std::string_view::npos)
            throw InputError(number, "more than three fields; a row is label<TAB>kind<TAB>energy");
        Entry e;
        e.line = number;
        e.label = std::string(trim(field[0]));
        if (e.label.empty()) throw InputError(number, "the label is empty");
        std::string_view kind = trim(field[1]);
        if (kind == "TS") e.kind = Kind::TransitionState;
        else if (kind == "I") e.kind = Kind::Intermediate;
        else throw InputError(number, "the kind \"" + std::string(kind) + "\" is neither TS nor I");
        e.text = std::string(trim(field[2]));
        if (e.text.empty()) throw InputError(number, "the energy is missing");
        if (!read_energy(e.text, e.energy)) throw InputError(number, "the energy \"" + e.text + "\" is not a finite number");
        listing.entries.push_back(std::move(e));
    });
    if (listing.entries.empty()) throw InputError(0, "the table holds no states");
    return listing;
}

Listing read_diagram(const std::string& name, const std::optional<std::string>& pathway) {
    plot::DiagramReader reader;
    bool mark = false;  // a byte-order mark before the first line, read without it
    each_line(name, "diagram file", [&](std::string_view line, int number) {
        if (number == 1) mark = line.substr(0, 3) == "\xEF\xBB\xBF";
        try {
            reader.add_line(line);
        } catch (const plot::ReadError& e) {
            throw InputError(0, e.what());  // its text names the line
        }
    });
    std::set<Unit> named;
    int unit_line = 0;
    for (const auto& [number, line] : reader.diagram().header)
        for (Unit u : units_named(line))
            if (named.insert(u).second && unit_line == 0) unit_line = number;
    const plot::Diagram& d = reader.diagram();
    if (d.records.empty()) throw InputError(0, "the file holds no diagram records (a table must be named .tsv)");
    for (const plot::Record& r : d.records)
        if (!r.drawable) throw InputError(r.line, "the record's energy or position is not a finite number");
    for (const plot::Record& r : d.records)
        if (r.unbalanced)
            throw InputError(r.line, "an error line follows this record: its system is not stoichiometrically "
                                     "equivalent to the base system");
    // A line passed over as a record with shifted columns would be a state
    // missing from the cycle (an error line under a record is refused
    // above, with the record's line).
    if (d.warnings.size() > (mark ? 1u : 0u)) {
        std::string warning = d.warnings[mark ? 1 : 0];
        const std::string_view dropped = "; not drawn";
        if (warning.ends_with(dropped)) warning.resize(warning.size() - dropped.size());
        throw InputError(0, warning);
    }
    if (named.size() > 1) throw InputError(unit_line, "the lines before the first record name more than one unit");

    Listing listing;
    if (!named.empty()) listing.unit = *named.begin();
    listing.unit_line = unit_line;
    const auto paths = pathways(d.records);
    for (const plot::Record* r : chosen(paths, pathway)) {
        Entry e;
        e.line = r->line;
        e.label = plot::shown_label(r->label);
        e.kind = trim(r->type) == "TS" ? Kind::TransitionState : Kind::Intermediate;
        e.energy = r->energy;
        e.text = r->energy_text;
        listing.entries.push_back(std::move(e));
    }
    return listing;
}

}  // namespace span
