// Reading a diagram file back by its columns, line by line.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "plot.h"
#include "textio/record.h"

namespace plot {

namespace {

namespace rec = textio::record;

std::string_view trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// What a number field holds.
enum class Field { Number, Unreadable, Asterisks, NotFinite, TooLarge };

// Reads a number field into `value`. A field the converter could not fit
// is asterisks; any spelling of infinity or NaN is NotFinite; a number
// beyond DRAWABLE_LIMIT (or beyond a double) is TooLarge.
Field read_number(std::string_view field, double& value) {
    field = trim(field);
    if (field.empty()) return Field::Unreadable;
    if (field.find_first_not_of('*') == std::string_view::npos) return Field::Asterisks;
    if (field[0] == '+' && field.size() > 1 && field[1] != '-') field.remove_prefix(1);
    auto res = std::from_chars(field.data(), field.data() + field.size(), value);
    if (res.ptr != field.data() + field.size()) return Field::Unreadable;
    if (res.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; only overflow is too large.
        value = std::strtod(std::string(field).c_str(), nullptr);
        if (std::fabs(value) >= 1.0) return Field::TooLarge;
        value = 0.0;
        return Field::Number;
    }
    if (res.ec != std::errc()) return Field::Unreadable;
    if (!std::isfinite(value)) return Field::NotFinite;
    if (std::fabs(value) > DRAWABLE_LIMIT) return Field::TooLarge;
    return Field::Number;
}

const char* problem_text(Field f) {
    switch (f) {
    case Field::Asterisks: return "does not fit its columns";
    case Field::NotFinite: return "is not a finite number";
    case Field::TooLarge: return "is too large to draw";
    default: return "";
    }
}

std::string error_at(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// The closing quote of a record's label: the last quote that ends the line
// or is followed by the blanks before the colour.
std::size_t closing_quote(std::string_view line) {
    const std::string_view gap = "     ";
    for (std::size_t q = line.rfind('"'); q != std::string_view::npos && q > rec::LABEL_QUOTE;
         q = line.rfind('"', q - 1)) {
        std::string_view rest = line.substr(q + 1);
        if (rest.empty() || rest.substr(0, rec::COLOUR_GAP) == gap.substr(0, rec::COLOUR_GAP)) return q;
    }
    return std::string_view::npos;
}

bool is_record(std::string_view line) {
    return line.size() > rec::LABEL_QUOTE && line[0] != '!' &&
           line.substr(rec::ENERGY_START + rec::ENERGY_WIDTH, rec::LABEL_GAP + 1) == "  \"";
}

// True for a line that is no record but looks like one: a type and two
// numbers before a quoted label, in the wrong columns.
bool looks_like_record(std::string_view line) {
    if (line.empty() || line[0] == '!' || line[0] == ' ') return false;
    std::size_t quote = line.find('"');
    if (quote == std::string_view::npos || line.find('"', quote + 1) == std::string_view::npos) return false;
    std::string_view head = line.substr(0, quote);
    std::vector<std::string_view> fields;
    for (std::size_t i = 0; i < head.size();) {
        std::size_t a = head.find_first_not_of(' ', i);
        if (a == std::string_view::npos) break;
        std::size_t b = std::min(head.find(' ', a), head.size());
        fields.push_back(head.substr(a, b - a));
        i = b;
    }
    if (fields.size() != 3) return false;
    double v = 0.0;
    return read_number(fields[1], v) != Field::Unreadable && read_number(fields[2], v) != Field::Unreadable;
}

// True for a line that opens a block or sets the base or the unit in a
// diagram description: VARI, SYST, BASE or UNIT first, in any case.
bool description_line(std::string_view line) {
    line = trim(line);
    if (line.size() < 4) return false;
    char word[4];
    for (std::size_t i = 0; i < 4; ++i) word[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    std::string_view w(word, 4);
    return w == "VARI" || w == "SYST" || w == "BASE" || w == "UNIT";
}

// The two numbers of a record; a problem makes it not drawable, named in
// a warning.
void read_numbers(std::string_view line, Record& r, std::vector<std::string>& warnings) {
    Field position = read_number(line.substr(rec::POSITION_START, rec::POSITION_WIDTH), r.position);
    Field energy = read_number(line.substr(rec::ENERGY_START, rec::ENERGY_WIDTH), r.energy);
    if (position == Field::Unreadable)
        throw ReadError(error_at(r.line, "columns 3-8 hold no number"));
    if (energy == Field::Unreadable)
        throw ReadError(error_at(r.line, "columns 9-18 hold no number"));
    if (energy != Field::Number) {
        warnings.push_back(describe(r) + ": energy " + problem_text(energy) + "; not drawn");
        r.drawable = false;
    } else if (position != Field::Number) {
        warnings.push_back(describe(r) + ": position " + problem_text(position) + "; not drawn");
        r.drawable = false;
    }
}

}  // namespace

std::string describe(const Record& r) {
    return "line " + std::to_string(r.line) + " (" + std::string(trim(r.type)) + " \"" + r.label + "\")";
}

void DiagramReader::add_line(std::string_view line) {
    ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") {
        line.remove_prefix(3);
        diagram_.warnings.push_back("line 1 begins with a byte-order mark; read without it");
    }
    std::string comment = std::move(comment_);
    comment_.clear();
    if (line.substr(0, rec::MASS_ERROR.size()) == rec::MASS_ERROR) {
        // The converter's error line: said, since the level drawn above it
        // is no energy of the reaction the diagram shows.
        if (after_record_) {
            diagram_.records.back().unbalanced = true;
            diagram_.warnings.push_back(describe(diagram_.records.back()) +
                                        ": the converter's error line below it: not stoichiometrically equivalent "
                                        "to the base system; drawn with a ring");
        } else {
            diagram_.warnings.push_back(error_at(number_, "an error line of the converter with no record above it"));
        }
        after_record_ = false;
        return;
    }
    after_record_ = false;
    if (!line.empty() && line[0] == '!') {
        comment_ = std::string(trim(line.substr(1)));
        return;
    }
    if (!is_record(line)) {
        if (diagram_.records.empty() && !line.empty()) diagram_.header.emplace_back(number_, std::string(line));
        if (description_line(line)) ++diagram_.description_lines;
        if (looks_like_record(line))
            diagram_.warnings.push_back(error_at(number_, "looks like a record but its columns are shifted; not drawn"));
        return;
    }
    std::size_t close = closing_quote(line);
    if (close == std::string_view::npos)
        throw ReadError(error_at(number_, "the record's label has no closing quote"));
    Record r;
    r.line = number_;
    r.type = std::string(line.substr(0, rec::TYPE_WIDTH));
    r.label = std::string(line.substr(rec::LABEL_QUOTE + 1, close - rec::LABEL_QUOTE - 1));
    r.colour = std::string(trim(line.substr(std::min(close + 1 + rec::COLOUR_GAP, line.size()))));
    r.energy_text = std::string(trim(line.substr(rec::ENERGY_START, rec::ENERGY_WIDTH)));
    r.comment = std::move(comment);
    read_numbers(line, r, diagram_.warnings);
    diagram_.records.push_back(std::move(r));
    after_record_ = true;
}

Diagram read_diagram(std::string_view text) {
    DiagramReader reader;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        reader.add_line(text.substr(start, end - start));
        start = end + 1;
    }
    return std::move(reader.diagram());
}

namespace {

// An open file descriptor, closed when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

}  // namespace

Diagram read_diagram_file(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw textio::FileError(textio::failure_from_errno(err, textio::Failure::CannotOpen), "diagram file", name, err);
    }
    Descriptor file{fd};
    textio::LineReader lines(fd, "diagram file", name);
    DiagramReader reader;
    std::string_view line;
    while (lines.next(line)) {
        if (lines.cut())
            throw ReadError(error_at(reader.lines() + 1, "longer than " + std::to_string(MAX_LINE) +
                                                          " characters; not a diagram file"));
        reader.add_line(line);
    }
    return std::move(reader.diagram());
}

}  // namespace plot
