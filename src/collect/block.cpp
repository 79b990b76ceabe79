// The printed block: a comment line per file, then the variable block in
// the form the converter reads (name, energy, mass on a line; a blank line
// ends the block).
#include <algorithm>
#include <charconv>

#include "collect.h"

namespace collect {

namespace {

// The converter cuts longer lines; comment lines are kept within it.
constexpr std::size_t MAX_LINE = 255;
// Ends a comment line whose warnings do not all fit.
constexpr std::string_view MORE = "; more warnings on standard error";
// Blanks between a variable's columns.
constexpr std::size_t GAP = 3;

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts a text to at most n bytes without splitting a UTF-8 character.
std::string_view head(std::string_view s, std::size_t n) {
    if (s.size() <= n) return s;
    while (n > 0 && continuation(s[n])) --n;
    return s.substr(0, n);
}

// The last n bytes of a text at most, starting on a whole character.
std::string_view tail(std::string_view s, std::size_t n) {
    if (s.size() <= n) return s;
    std::size_t start = s.size() - n;
    while (start < s.size() && continuation(s[start])) ++start;
    return s.substr(start);
}

// Joins before + path + after, shortening the path from its front (and then
// the whole line) so that the line fits in `room` bytes.
std::string fit(std::string_view before, const std::string& path, std::string_view after,
                std::size_t room = MAX_LINE) {
    std::size_t total = before.size() + path.size() + after.size();
    std::string line(before);
    if (total <= room) {
        line += path;
    } else {
        std::size_t left = room > before.size() + after.size() + 3 ? room - before.size() - after.size() - 3 : 0;
        line += "...";
        line += tail(path, std::min(left, path.size()));
    }
    line += after;
    return std::string(head(line, room));
}

// Appends the warnings that fit, and a note when some do not.
std::string with_warnings(std::string line, const std::vector<std::string>& warnings) {
    std::string all;
    for (const std::string& w : warnings) all += "; warning: " + printable(w);
    if (line.size() + all.size() <= MAX_LINE) return line + all;
    for (const std::string& w : warnings) {
        std::string piece = "; warning: " + printable(w);
        if (line.size() + piece.size() + MORE.size() > MAX_LINE) break;
        line += piece;
    }
    return line + std::string(MORE);
}

std::string fixed(double x, int decimals) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    return std::string(buf, res.ptr);
}

std::string program_text(const Reading& r) {
    std::string s(program_name(r.program));
    if (!r.version.empty()) s += " " + r.version;
    if (!r.method.empty()) s += ", " + r.method + (r.basis.empty() ? "" : "/" + r.basis);
    else if (!r.basis.empty()) s += ", basis " + r.basis;
    if (!r.solvent.empty()) s += ", solvent " + r.solvent;
    return s;
}

std::string frequency_text(const Reading& r) {
    // More than one is a warning, which says how many.
    if (!r.has_frequencies || r.imaginary > 1) return {};
    if (r.imaginary == 0) return ", no imaginary frequency";
    return ", 1 imaginary frequency (" + fixed(r.lowest_imaginary, 2) + " cm-1)";
}

std::string pad_right(const std::string& s, std::size_t width) {
    return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

std::string pad_left(const std::string& s, std::size_t width) {
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return s;
}

namespace {

// A taken entry's comment in three parts: name and formula, file, and the
// words after it.
struct CommentParts {
    std::string before, path, after;
};

// With `short_model` the model's words are left out (the temperature and
// whether the values were recomputed stay), to leave room for warnings.
CommentParts comment_parts(const Entry& e, bool short_model = false) {
    const Reading& r = e.reading;
    std::string after = ", " + program_text(r) + ", " + std::string(kind_description(e.kind));
    if (short_model && depends_on_temperature(e.kind)) {
        if (r.temperature) after += " at " + r.temperature->text + " K";
        after += e.thermo_text.empty() ? ", as printed" : ", recomputed";
    } else if (!e.thermo_text.empty()) {
        after += e.thermo_text;
    } else if (depends_on_temperature(e.kind)) {
        if (r.temperature) after += " at " + r.temperature->text + " K";
        after += ", as printed: " + printed_model(r);
    }
    after += frequency_text(r);
    after += e.conformer_text;
    after += e.symmetry_text;
    std::string formula = hill_formula(r.atoms);
    std::string before = "! " + e.name + (formula.empty() ? "" : " (" + formula + ")") + ": ";
    return {before, printable(e.path), printable(after)};
}

// Room for a comment before its warnings.
constexpr std::size_t COMMENT_ROOM = MAX_LINE - MORE.size();
// Ends a comment whose words do not fit even without the file's name.
constexpr std::string_view CUT = ", ... (in full on standard error)";

bool words_cut(const CommentParts& c) { return c.before.size() + 3 + c.after.size() > COMMENT_ROOM; }

}  // namespace

namespace {

std::string warnings_text(const std::vector<std::string>& warnings) {
    std::string all;
    for (const std::string& w : warnings) all += "; warning: " + printable(w);
    return all;
}

// True when the line with all its warnings is too long and leaving out the
// model's words makes room for them all beside the whole file name.
bool shorten_model(const Entry& e) {
    if (e.warnings.empty()) return false;
    std::size_t all = warnings_text(e.warnings).size();
    CommentParts full = comment_parts(e), brief = comment_parts(e, true);
    auto length = [](const CommentParts& c) { return c.before.size() + c.path.size() + c.after.size(); };
    return length(full) + all > MAX_LINE && length(brief) + all <= MAX_LINE;
}

}  // namespace

std::string comment_line(const Entry& e) {
    if (shorten_model(e)) {
        CommentParts c = comment_parts(e, true);
        return with_warnings(c.before + c.path + c.after, e.warnings);
    }
    CommentParts c = comment_parts(e);
    std::string line;
    if (!words_cut(c)) {
        line = fit(c.before, c.path, c.after, COMMENT_ROOM);
    } else {
        // Whole clauses only: a cut word could read as another fact.
        std::string_view after = c.after;
        std::size_t room = COMMENT_ROOM > c.before.size() + 3 + CUT.size() ? COMMENT_ROOM - c.before.size() - 3 - CUT.size() : 0;
        std::size_t end = after.size() > room ? after.rfind(", ", room) : after.size();
        if (end == std::string_view::npos) end = 0;
        line = std::string(head(c.before + "..." + std::string(after.substr(0, end)) + std::string(CUT), COMMENT_ROOM));
    }
    return with_warnings(line, e.warnings);
}

bool comment_cut(const Entry& e) { return shorten_model(e) || words_cut(comment_parts(e)); }

std::string full_comment(const Entry& e) {
    CommentParts c = comment_parts(e);
    return c.before + c.path + c.after;
}

std::string skipped_line(const Entry& e) {
    return fit("! skipped ", printable(e.path), ": " + printable(e.failure));
}

std::string variable_block(const std::vector<Entry>& entries) {
    std::string out;
    std::size_t name_width = 6, value_width = 0, mass_width = 0;
    std::vector<std::string> masses;
    for (const Entry& e : entries) {
        out += (e.failure.empty() ? comment_line(e) : skipped_line(e)) + "\n";
        masses.push_back(fixed(e.mass, 3));
        if (!e.failure.empty()) continue;
        name_width = std::max(name_width, e.name.size());
        value_width = std::max(value_width, e.value.text.size());
        mass_width = std::max(mass_width, masses.back().size());
    }
    if (value_width == 0) return out;
    out += "VARIABLES\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (!e.failure.empty()) continue;
        out += pad_right(e.name, name_width + 2) + pad_left(e.value.text, value_width) + std::string(GAP, ' ') +
               pad_left(masses[i], mass_width) + "\n";
    }
    out += "\n";
    return out;
}

std::string description_skeleton(const std::vector<Entry>& entries) {
    std::vector<const Entry*> taken;
    for (const Entry& e : entries)
        if (e.failure.empty()) taken.push_back(&e);
    if (taken.empty()) return {};
    auto with_mass = std::find_if(taken.begin(), taken.end(), [](const Entry* e) { return !is_correction(e->kind); });
    const Entry* base = with_mass == taken.end() ? taken.front() : *with_mass;
    std::size_t width = 0;
    for (const Entry* e : taken) width = std::max(width, e->name.size());
    std::string out = "UNIT KCAL\nBASE " + base->name + "\n\nSYSTEM\n";
    out += "! type, position, energy, \"label\", colour: remove the ! of each line to keep\n";
    int position = 0;
    for (const Entry* e : taken) {
        if (is_correction(e->kind)) {
            out += "! " + e->name + " is a correction of mass 0: add it to the energy of its molecule's line (...+" +
                   e->name + ")\n";
            continue;
        }
        const Reading& r = e->reading;
        std::string type = r.has_frequencies && r.imaginary == 1 ? "TS" : "M ";
        out += "!" + type + " " + pad_left(std::to_string(++position), 3) + "  " + pad_right(e->name, width) + "  " +
               pad_right("\"" + e->name + "\"", width + 2) + "  black\n";
    }
    return out;
}

}  // namespace collect
