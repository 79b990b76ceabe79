// Choosing the value of the requested kind, the variable names, and the
// checks a careful chemist makes across files.
#include <charconv>
#include <cmath>
#include <map>

#include "collect.h"
#include "readers/layout.h"

namespace collect {

// The readers' shared pieces (text helpers, keyword tables) by their own names.
using namespace readers;

namespace {

// The converter's longest usable name.
constexpr std::size_t NAME_LENGTH = 24;

const char* ALLOW_HINT = "; --allow-unfinished takes the last complete energy";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

std::string default_missing(Kind kind) {
    if (kind == Kind::Electronic) return "no final energy found";
    return "no " + std::string(kind_description(kind)) +
           " for the final geometry (no frequency calculation there)";
}

std::string wavenumber(double cm) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, cm, std::chars_format::fixed, 2);
    return std::string(buf, res.ptr) + " cm-1";
}

// A pressure in pascals as a warning says it: "202650 Pa", "100000 Pa (1 bar)".
std::string pressure_text(double pa) {
    std::string text = pa == std::round(pa) && pa < 1e15 ? std::to_string(static_cast<long long>(pa))
                                                         : decimal_from_double(pa).text;
    return text + (pa == 1e5 ? " Pa (1 bar)" : " Pa");
}

// The warnings a taken entry carries from its own file.
void own_warnings(Entry& e) {
    const Reading& r = e.reading;
    if (r.ending != Ending::Normal) e.warnings.push_back("unfinished run, last complete energy taken: " + r.ending_detail);
    if (r.scan) e.warnings.push_back("a scan has no single right energy");
    for (const std::string& note : r.notes) e.warnings.push_back(note);
    if (r.has_frequencies && r.imaginary > 1)
        e.warnings.push_back(std::to_string(r.imaginary) + " imaginary frequencies (lowest " + wavenumber(r.lowest_imaginary) +
                             "): neither a minimum nor a transition state");
    if (!r.opt_method.empty())
        e.warnings.push_back("the last job step uses " + r.method + ", the optimisation " + r.opt_method);
    if (depends_on_temperature(e.kind) && e.thermo_text.empty() && r.thermo.pressure &&
        std::fabs(*r.thermo.pressure - 101325.0) > 1.0)
        e.warnings.push_back("the printed thermochemistry is at " + pressure_text(*r.thermo.pressure) + ", not 1 atm");
}

std::string solvent_text(const std::string& solvent) {
    return solvent.empty() ? "gas phase" : solvent;
}

// Warns on `e` when `what` differs from the reference entry's.
void differs(Entry& e, const Entry& ref, std::string_view what, const std::string& mine, const std::string& theirs) {
    e.warnings.push_back(std::string(what) + " " + mine + " differs from " + theirs + " of " + ref.name);
}

// The printed model for comparing files: its words without the program's
// name (Gaussian's and Psi4's RRHO are one model), and NWChem's RRHO of an
// open shell apart, as it leaves out the electronic entropy.
std::string model_key(const Reading& r) {
    std::string words = printed_model(r);
    std::size_t program = words.rfind(" (");
    if (program != std::string::npos) words.erase(program);
    if (r.program == Program::Nwchem && r.thermo.multiplicity.value_or(1) > 1) words += " without electronic entropy";
    return words;
}

std::string standard_state(double concentration) {
    return concentration > 0.0 ? decimal_from_double(concentration).text + " mol/L" : std::string("gas at 1 atm");
}

void compare_pair(Entry& e, const Entry& ref) {
    const Reading& a = e.reading;
    const Reading& b = ref.reading;
    if (a.program != b.program)
        differs(e, ref, "program", std::string(program_name(a.program)), std::string(program_name(b.program)));
    if (!a.method.empty() && !b.method.empty() && method_key(a.method) != method_key(b.method))
        differs(e, ref, "method", a.method, b.method);
    if (!a.basis.empty() && !b.basis.empty() && basis_key(a.basis) != basis_key(b.basis))
        differs(e, ref, "basis set", a.basis, b.basis);
    // Gas phase against a solvent model is the difference that matters most.
    if (to_upper(a.solvent) != to_upper(b.solvent))
        differs(e, ref, "solvent", solvent_text(a.solvent), solvent_text(b.solvent));
    if (depends_on_temperature(e.kind) && a.temperature && b.temperature &&
        a.temperature->value != b.temperature->value)
        differs(e, ref, "temperature", a.temperature->text + " K", b.temperature->text + " K");
    // The printed models differ in the entropy only, so only Gibbs energies differ.
    bool gibbs = e.kind == Kind::Gibbs || e.kind == Kind::GibbsCorrection;
    // A --concentration between the files of one group: the standard state
    // moves G by RT ln(c RT/p), 1.89 kcal/mol from 1 atm to 1 mol/L at 298 K.
    if (gibbs && e.concentration != ref.concentration)
        e.warnings.push_back("standard state " + standard_state(e.concentration) + " differs from " +
                             standard_state(ref.concentration) + " of " + ref.name +
                             ": a --concentration applies to the files after it only");
    if (gibbs && e.thermo_text.empty() && ref.thermo_text.empty() && model_key(a) != model_key(b))
        e.warnings.push_back("printed with " + printed_model(a) + ", " + ref.name + " with " + printed_model(b) +
                             "; --recompute puts every file on one model");
}

}  // namespace

std::string refusal(const Reading& r, Kind kind, bool allow_unfinished) {
    if (!r.path.empty())
        return r.path + " is a reaction path, not one structure: its energies are points of the path; "
                        "use Vostrelin-path";
    if (!allow_unfinished && r.ending != Ending::Normal) return r.ending_detail + ALLOW_HINT;
    if (!allow_unfinished && r.scan) return std::string("a scan has no single right energy") + ALLOW_HINT;
    std::size_t k = static_cast<std::size_t>(kind);
    if (!r.energy[k]) return r.missing[k].empty() ? default_missing(kind) : r.missing[k];
    if (!is_correction(kind) && r.atoms.total == 0) return "no atoms of the final geometry found, so no mass";
    return {};
}

void choose(Entry& e, bool allow_unfinished) {
    e.failure = refusal(e.reading, e.kind, allow_unfinished);
    if (!e.failure.empty()) return;
    e.value = *e.reading.value(e.kind);
    e.mass = is_correction(e.kind) ? 0.0 : molecular_mass(e.reading.atoms);
    own_warnings(e);
}

std::string name_from_path(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);  // a directory: "dir/"
    std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    std::string name;
    for (std::size_t i = 0; i < base.size(); ++i) {
        char c = base[i];
        if (is_name_char(c)) {
            name += is_letter(c) ? to_upper(std::string_view(&c, 1))[0] : c;
            continue;
        }
        name += '_';
        // One '_' for a whole UTF-8 character: skip its continuation bytes.
        while (i + 1 < base.size() && (static_cast<unsigned char>(base[i + 1]) & 0xC0) == 0x80) ++i;
    }
    if (name.empty() || !is_letter(name[0])) name.insert(0, "X");
    return name;
}

std::string name_problem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (!is_letter(name[0])) return "the name " + printable(name) + " does not begin with a letter";
    for (char c : name)
        if (!is_name_char(c)) return "the name " + printable(name) + " holds characters other than letters, digits and _";
    if (name.size() > NAME_LENGTH)
        return "the name " + std::string(name) + " is longer than 24 characters; give a shorter one as NAME=FILE";
    if (name == "PI" || name == "I")
        return "the name " + std::string(name) + " is a constant of the converter; give another one as NAME=FILE";
    return {};
}

void refuse_shared_names(std::vector<Entry>& entries) {
    std::map<std::string, std::vector<Entry*>> by_name;
    for (Entry& e : entries)
        if (e.failure.empty()) by_name[e.name].push_back(&e);
    for (auto& [name, list] : by_name) {
        if (list.size() < 2) continue;
        for (Entry* e : list) {
            std::string others;
            for (Entry* o : list) {
                if (o == e) continue;
                if (!others.empty()) others += ", ";
                others += printable(o->path);
            }
            e->failure = "the name " + name + " is also that of " + others + "; give names as NAME=FILE";
            e->warnings.clear();
        }
    }
}

void warn_same_files(std::vector<Entry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (!e.failure.empty() || !e.identity) continue;
        for (std::size_t j = 0; j < i; ++j) {
            const Entry& first = entries[j];
            if (!first.failure.empty() || first.identity != e.identity || first.kind != e.kind) continue;
            e.warnings.push_back("the same file as " + first.name + " (" + printable(first.path) + "), read as " +
                                 e.name + " for the same kind of energy");
            break;
        }
    }
}

std::string basis_key(std::string_view basis) {
    std::string key;
    for (char c : basis)
        if (c != ' ' && c != '\t') key += c;
    key = to_upper(key);
    // Pople's sets from 6-31G on: "*" is (d) on heavy atoms, "**" adds p on
    // hydrogen. 3-21G* puts d on second-row atoms only, unlike 3-21G(d).
    if (key.starts_with("6-31")) {
        if (key.ends_with("G**")) key.replace(key.size() - 2, 2, "(D,P)");
        else if (key.ends_with("G*")) key.replace(key.size() - 1, 1, "(D)");
    }
    return key;
}

void compare_entries(std::vector<Entry>& entries) {
    std::map<int, const Entry*> reference;
    for (Entry& e : entries) {
        if (!e.failure.empty()) continue;
        auto [it, first] = reference.emplace(e.group, &e);
        if (!first) compare_pair(e, *it->second);
    }
}

}  // namespace collect
