// Text helpers of the readers, the last frequency set and the last
// geometry table.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <limits>

#include "layout.h"

namespace readers {

namespace {

// Blanks, tabs and carriage returns count as space, so the '\r' of a CRLF line end is cut off with
// the other trailing blanks.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// ASCII only: a to z move down by 32 to A to Z, and every other byte, non-ASCII included, is left
// as it is.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Values printed as 0.00 or -0.00 are the projected translations and
// rotations; real vibrations are far above this.
constexpr double ZERO_FREQUENCY = 0.005;

}  // namespace

std::string_view trim(std::string_view s) {
    const char* b = s.data();
    const char* e = b + s.size();
    // Output lines are often indented by dozens of blanks: eight at a time,
    // the first other byte of eight found from their difference to blanks.
    constexpr std::uint64_t BLANKS = 0x2020202020202020u;
    // At least eight bytes must be left, so that the memcpy stays inside the view.
    while (e - b >= 8) {
        std::uint64_t word;
        std::memcpy(&word, b, 8);
        word ^= BLANKS;
        if (word == 0) {
            b += 8;
            continue;
        }
        // On little-endian the first byte of the word is its lowest, so countr_zero/8 is the index
        // of the first non-blank. Example: three blanks then 'C' leave the low 24 bits zero, and b
        // moves on by 3. On big-endian the loop just stops and the byte loop below does the work;
        // a tab also stops the word scan and is skipped there.
        if constexpr (std::endian::native == std::endian::little) b += std::countr_zero(word) / 8;
        break;
    }
    while (b < e && is_space(*b)) ++b;
    while (e > b && is_space(e[-1])) --e;
    return std::string_view(b, static_cast<std::size_t>(e - b));
}

// Looks for needle.anchor's byte with memchr, then compares the whole key starting anchor bytes
// earlier; the anchor must be an index within the key. An empty key matches at 0.
std::size_t find_text(std::string_view s, const Needle& needle) {
    std::string_view key = needle.text;
    std::size_t k = needle.anchor;
    if (key.empty()) return 0;
    if (s.size() < key.size()) return std::string_view::npos;
    const char* from = s.data() + k;
    // `from` and `end` keep every candidate start inside s. Example: a key of 6 bytes with anchor
    // 1 in a 10-byte line searches bytes 1 to 5, which gives starts 0 to 4, the last at which 6
    // bytes fit.
    const char* end = s.data() + s.size() - (key.size() - 1 - k);
    while (from < end) {
        const auto* hit = static_cast<const char*>(std::memchr(from, key[k], static_cast<std::size_t>(end - from)));
        if (hit == nullptr) break;
        std::size_t at = static_cast<std::size_t>(hit - s.data()) - k;
        if (s.compare(at, key.size(), key) == 0) return at;
        from = hit + 1;
    }
    return std::string_view::npos;
}

// Skips leading space, returns the following run of non-space bytes and drops everything up to its
// end. Repeated calls walk the line; an empty token means none is left.
std::string_view next_token(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && is_space(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_space(rest[j])) ++j;
    std::string_view tok = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return tok;
}

// n counts from 0 and gives an empty view when the line has fewer than n+1 tokens. Example: "SCF
// Done: E = -1.5" with n 4 gives "-1.5".
std::string_view token_at(std::string_view line, int n) {
    std::string_view tok;
    for (int i = 0; i <= n; ++i) {
        tok = next_token(line);
        if (tok.empty()) break;
    }
    return tok;
}

// Uses the first occurrence of key and skips blanks and one optional '=', so "T = 298.15" and
// "T=298.15" both give "298.15".
std::string_view token_after(std::string_view line, std::string_view key) {
    std::size_t p = line.find(key);
    if (p == std::string_view::npos) return {};
    std::string_view rest = line.substr(p + key.size());
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '=') rest.remove_prefix(1);
    return next_token(rest);
}

// False when there is no token or it is not a number; out is meaningful only on true.
bool number_after(std::string_view line, std::string_view key, Decimal& out) {
    std::string_view tok = token_after(line, key);
    return !tok.empty() && read_decimal(tok, out);
}

bool number_at(std::string_view line, int n, Decimal& out) {
    std::string_view tok = token_at(line, n);
    return !tok.empty() && read_decimal(tok, out);
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equals_nocase(s.substr(0, prefix.size()), prefix);
}

bool equals_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Compares at every start position; an empty part always matches, even in an empty string.
bool contains_nocase(std::string_view s, std::string_view part) {
    for (std::size_t i = 0; i + part.size() <= s.size(); ++i)
        if (equals_nocase(s.substr(i, part.size()), part)) return true;
    return false;
}

std::string to_upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = upper(c);
    return u;
}

// Three or more dashes and nothing else, so a line that still has blanks around it is not a dash
// line.
bool is_dash_line(std::string_view s) {
    return s.size() >= 3 && s.find_first_not_of('-') == std::string_view::npos;
}

// The first value after the set has gone stale starts a new set. Values within 0.005 of zero are
// dropped but still mark a set as present. lowest keeps the most negative: -120.5 then -30 give 2
// imaginary and lowest -120.5.
void Frequencies::add(double cm) {
    if (stale) restart();
    present = true;
    if (cm > -ZERO_FREQUENCY && cm < ZERO_FREQUENCY) return;
    values.push_back(cm);
    if (cm < 0) {
        if (imaginary == 0 || cm < lowest) lowest = cm;
        ++imaginary;
    }
}

// Tokens that do not read as a frequency, such as a row's labels, are skipped.
void Frequencies::add_row(std::string_view row) {
    for (std::string_view tok = next_token(row); !tok.empty(); tok = next_token(row)) {
        double cm = 0.0;
        if (read(tok, cm)) add(cm);
    }
}

// Leaves present set even though no value has been added yet.
void Frequencies::restart() {
    present = true;
    stale = false;
    imaginary = 0;
    lowest = 0.0;
    values.clear();
}

// A trailing 'i' marks an imaginary value ("512.3i" gives -512.3); NaN, magnitudes above 1e7 and a
// bare "i" are refused.
bool Frequencies::read(std::string_view token, double& cm) {
    bool imaginary = !token.empty() && token.back() == 'i';
    if (imaginary) token.remove_suffix(1);
    double v = 0.0;
    auto res = std::from_chars(token.data(), token.data() + token.size(), v);
    if (token.empty() || res.ec != std::errc() || res.ptr != token.data() + token.size()) return false;
    if (v != v || v > 1e7 || v < -1e7) return false;
    cm = imaginary ? -v : v;
    return true;
}

// While the set is stale, or none was seen, the Reading keeps its defaults.
void Frequencies::into(Reading& reading) const {
    if (!present || stale) return;
    reading.has_frequencies = true;
    reading.imaginary = imaginary;
    reading.lowest_imaginary = lowest;
    reading.thermo.frequencies = values;
}

// Takes up to three constants after key and stops at the first token that is not a number. A run
// of '*' or "Infinity" gives infinity, and numbers are multiplied by to_cm. out is replaced only
// when one was found.
bool read_rotational(std::string_view line, std::string_view key, double to_cm, std::vector<double>& out) {
    std::size_t at = line.find(key);
    if (at == std::string_view::npos) return false;
    std::string_view rest = line.substr(at + key.size());
    std::vector<double> found;
    for (std::string_view tok = next_token(rest); !tok.empty() && found.size() < 3; tok = next_token(rest)) {
        if (tok == "A" || tok == "B" || tok == "C" || tok == "=") continue;  // Psi4: "A = 1.5  B = ..."
        Decimal d;
        if (tok.find_first_not_of('*') == std::string_view::npos) {
            found.push_back(std::numeric_limits<double>::infinity());
        } else if (read_decimal(tok, d)) {
            found.push_back(d.value * to_cm);
        } else if (equals_nocase(tok, "Infinity")) {
            found.push_back(std::numeric_limits<double>::infinity());
        } else {
            break;
        }
    }
    if (found.empty()) return false;
    out = found;
    return true;
}

bool integer_after(std::string_view line, std::string_view key, std::optional<int>& out) {
    std::string_view tok = token_after(line, key);
    while (!tok.empty() && (tok.back() == ')' || tok.back() == ',' || tok.back() == '.')) tok.remove_suffix(1);
    int v = 0;
    auto res = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (tok.empty() || res.ec != std::errc() || res.ptr != tok.data() + tok.size() || v < 0) return false;
    out = v;
    return true;
}

// A new SCF energy drops the correlated one and its rank, so a correlated energy always belongs to
// the SCF before it.
void FinalEnergy::scf_energy(const Decimal& d) {
    scf = d;
    correlated.reset();
    rank = 0;
    level.clear();
}

// A lower rank is ignored and an equal one replaces the old one: rank 2 then rank 1 keeps rank 2.
void FinalEnergy::correlated_energy(const Decimal& d, int r, std::string_view name) {
    if (r < rank) return;
    correlated = d;
    rank = r;
    level = name;
}

void Thermo::set(std::size_t i, const Decimal& d) {
    // The first value after the block went stale clears every slot, so an older block's values
    // never mix with the new one.
    if (stale) {
        slot = {};
        stale = false;
    }
    slot[i] = d;
}

bool Thermo::read(std::size_t i, std::string_view line, std::string_view key) {
    Decimal d;
    if (!number_after(line, key, d)) return false;
    set(i, d);
    return true;
}

void Thermo::evaluated() {
    // Once any value is held, fill() gives nothing until set() starts a new block.
    for (const auto& v : slot) stale = stale || v.has_value();
}

void Thermo::fill(Reading& r) const {
    if (stale) return;
    // k starts at 1, which leaves index 0, the electronic energy, alone. Empty slots are copied as
    // well and clear what was there.
    for (std::size_t k = 1; k < KIND_COUNT; ++k) r.energy[k] = slot[k];
    r.temperature = slot[TEMPERATURE];
}

// Staleness takes precedence over `other`. Only kinds that are still absent and have no reason yet
// get one.
void Thermo::explain(Reading& r, std::string_view other) const {
    std::string why = stale ? "the thermochemistry is not for the final geometry (an energy evaluation follows it)"
                            : std::string(other);
    if (why.empty()) return;
    for (std::size_t k = 1; k < KIND_COUNT; ++k)
        if (!r.energy[k] && r.missing[k].empty()) r.missing[k] = why;
}

void set_ending(Reading& r, Ending end, std::string_view unconverged, std::string_view error,
                std::string_view truncated) {
    // A non-empty `unconverged` overrides `end`. A normal end leaves ending_detail as it was.
    r.ending = unconverged.empty() ? end : Ending::Unconverged;
    if (!unconverged.empty()) r.ending_detail = unconverged;
    else if (end == Ending::ErrorTermination) r.ending_detail = error;
    else if (end == Ending::Truncated) r.ending_detail = truncated;
}

// Each table starts complete until a row without coordinates arrives.
void GeometryTable::start(int header_lines, double angstrom_per_unit) {
    open = true;
    skip = header_lines;
    rows = Atoms{};
    positions.clear();
    complete = true;
    scale = angstrom_per_unit;
}

// Scales to Angstrom, so with ANGSTROM_PER_BOHR 1.0 becomes 0.529177210903.
bool GeometryTable::add(int z, double x, double y, double zc) {
    if (!rows.add(z)) return false;
    positions.push_back({z, x * scale, y * scale, zc * scale});
    return true;
}

bool GeometryTable::add(int z) {
    if (!rows.add(z)) return false;
    positions.push_back({z, 0.0, 0.0, 0.0});
    complete = false;
    return true;
}

// Skips `first` tokens; when any of the three coordinates is absent or unreadable, the atom is
// counted without coordinates.
bool GeometryTable::add_row(int z, std::string_view row, int first) {
    for (int i = 0; i < first; ++i) next_token(row);
    double c[3];
    for (double& v : c) {
        std::string_view token = next_token(row);
        if (token.empty() || !read_value(token, v)) return add(z);
    }
    return add(z, c[0], c[1], c[2]);
}

void GeometryTable::into(Reading& r) const {
    r.atoms = last;
    // The geometry is given only when there is one position for each counted atom.
    if (last.total > 0 && last_positions.size() == last.total) r.geometry = last_positions;
}

void GeometryTable::close() {
    open = false;
    // The atom count always follows the newest table, while an incomplete table keeps the earlier
    // coordinates.
    last = rows;
    if (complete) {
        last_positions = positions;
        return;
    }
    // Coordinates of another table stand for this one only when they are of
    // the same atoms in the same order.
    bool same = last_positions.size() == positions.size();
    for (std::size_t i = 0; same && i < positions.size(); ++i) same = last_positions[i].number == positions[i].number;
    if (!same) last_positions.clear();
}

}  // namespace readers
