// The thermochemistry recomputed from a file's frequencies: the molecule
// the formulas need, taken from the reading; the program's own model (for
// the check against its printed numbers); the model the user asks for; and
// the values and words that replace the printed ones.
#include <charconv>
#include <cmath>

#include "collect.h"
#include "readers/layout.h"

namespace collect {

// The readers' shared pieces (text helpers, keyword tables) by their own names.
using namespace readers;

namespace {

// Rotational constants above this (cm-1) are the infinite one of a linear
// molecule printed as a huge number (xtb: -0.13E+27 for HNC).
constexpr double HUGE_CONSTANT = 1e6;
// Two constants of a linear molecule agree to this relative difference.
constexpr double SAME_CONSTANT = 1e-4;
// xtb's own treatment: modes above this (cm-1, negative) are flipped and
// kept; those within XTB_ZERO of zero are dropped.
constexpr double XTB_IMAGINARY_CUTOFF = -20.0;
constexpr double XTB_ZERO = 1.0;

bool finite_constant(double b) { return b > 0.0 && b < HUGE_CONSTANT && std::isfinite(b); }

// The major version of an ORCA version text ("4.0.1.2" gives 4); 0 when unknown.
int orca_major(const std::string& version) {
    int major = 0;
    auto res = std::from_chars(version.data(), version.data() + version.size(), major);
    return res.ec == std::errc() ? major : 0;
}

std::string number_text(double x) { return decimal_from_double(x).text; }

// The mass (u) the program gives an atom of element z in its
// thermochemistry: the standard atomic weight (ORCA, xtb) or the most
// abundant isotope (the others); 0 when there is none.
double program_atom_mass(Program program, int z) {
    bool average = program == Program::Orca || program == Program::Xtb || program == Program::Turbomole;
    return average ? atomic_weight(z) : isotope_mass(z);
}

}  // namespace

std::string rotational_from_geometry(const Reading& r, std::vector<double>& constants) {
    constants.clear();
    if (r.geometry.size() != r.atoms.total)
        return std::string("the file prints neither rotational constants nor coordinates of the final geometry") +
               (r.program == Program::Xtb ? " (xtb prints them only after an optimisation, as with --ohess)" : "");
    std::vector<thermo::MassPoint> points;
    points.reserve(r.geometry.size());
    for (const AtomPosition& a : r.geometry)
        points.push_back({program_atom_mass(r.program, a.number), a.x, a.y, a.z});
    constants = thermo::rotor_constants(thermo::principal_moments(points));
    if (constants.empty()) return "every atom of the final geometry stands at one point";
    if (r.thermo.linear && constants.size() != 1) return "the file calls the molecule linear but its final geometry is not";
    return {};
}

namespace {

// The vibrations the program's own thermochemistry counts: 3N-6 (3N-5
// for a linear molecule), one fewer when it projected the path direction out.
std::uint64_t vibration_count(const Reading& r, bool linear) {
    std::uint64_t n = r.atoms.total;
    return 3 * n - (linear ? 5 : 6) - (r.thermo.projected ? 1 : 0);
}

// The A constant (cm-1) of the final geometry's smallest moment of
// inertia, with the program's masses; 0 when the file prints no coordinates
// or the moment is zero.
double a_from_geometry(const Reading& r) {
    if (r.geometry.size() != r.atoms.total) return 0.0;
    std::vector<thermo::MassPoint> points;
    points.reserve(r.geometry.size());
    for (const AtomPosition& a : r.geometry) points.push_back({program_atom_mass(r.program, a.number), a.x, a.y, a.z});
    double smallest = thermo::principal_moments(points)[0];
    return smallest > 0.0 ? thermo::rotational_constant(smallest) : 0.0;
}

// A nearly linear molecule that the program treated as non-linear (it
// printed 3N-6 vibrations): one constant printed huge (ORCA: 2.2e6 cm-1)
// or as stars (Gaussian). The formulas take the program's three constants:
// the huge one as printed, the starred one from the final geometry.
std::string nearly_linear(const Reading& r, thermo::Molecule& m, MoleculeSources& sources) {
    m.rotational.clear();
    std::string program(program_name(r.program));
    for (double b : r.thermo.rotational) {
        if (b > 0.0 && std::isfinite(b)) {
            m.rotational.push_back(b);
            if (b >= HUGE_CONSTANT)
                sources.program_choice = "non-linear as " + program + " treated it (A " +
                                         number_text(std::round(b * 1e3) / 1e3) + " cm-1 as printed)";
            continue;
        }
        double a = a_from_geometry(r);
        if (a <= 0.0)
            return "the file prints a rotational constant as stars, and " + program +
                   " treated the molecule as non-linear, but the final geometry gives no moment to take it from";
        m.rotational.push_back(a);
        sources.program_choice = "non-linear as " + program + " treated it (A " +
                                 number_text(std::round(a * 1e3) / 1e3) + " cm-1 from the final geometry, printed as stars)";
    }
    return {};
}

// The rotational constants of the formulas: none for an atom, the one of a
// linear molecule, three otherwise; from the final geometry when the file
// prints none. Linear or not as the program treated the molecule. Returns why not.
std::string rotor(const Reading& r, thermo::Molecule& m, MoleculeSources& sources) {
    m.rotational.clear();
    sources.rotor_from_geometry = false;
    if (r.atoms.total == 1) return {};
    const std::vector<double>& printed = r.thermo.rotational;
    // Three constants, or one (Gaussian's "Rotational constant (GHZ):" of a linear molecule).
    if (printed.size() != 3 && printed.size() != 1) {
        sources.rotor_from_geometry = true;
        return rotational_from_geometry(r, m.rotational);
    }
    std::vector<double> finite;
    for (double b : printed)
        if (finite_constant(b)) finite.push_back(b);
    bool linear = r.thermo.linear || finite.size() == 2 || printed.size() == 1;
    if (linear && !r.thermo.linear && printed.size() == 3 &&
        r.thermo.frequencies.size() == vibration_count(r, false) &&
        r.thermo.frequencies.size() != vibration_count(r, true))
        return nearly_linear(r, m, sources);
    if (!linear) {
        if (finite.size() != 3) return "the file prints rotational constants that are not positive numbers";
        m.rotational = finite;
        return {};
    }
    if (finite.empty()) return "the file prints no finite rotational constant of the linear molecule";
    if (std::fabs(finite.front() - finite.back()) > SAME_CONSTANT * finite.back())
        return "the file calls the molecule linear but prints two different rotational constants";
    m.rotational = {finite.back()};
    return {};
}

// The frequencies of the formulas: the real ones (xtb's own treatment: its
// small imaginary modes too). Checks the count against the atoms: 3N-6,
// 3N-5 for a linear molecule, one fewer where the program projected the
// path direction out (Gaussian's Freq=Projected), as its own thermochemistry.
std::string modes(const Reading& r, bool xtb_modes, thermo::Molecule& m, MoleculeSources& sources) {
    m.frequencies.clear();
    // An atom has no vibrations, whatever near-zero values a program prints.
    if (r.atoms.total == 1) return {};
    int left_out = 0;
    for (double nu : r.thermo.frequencies) {
        if (xtb_modes && std::fabs(nu) <= XTB_ZERO) {
            ++left_out;
        } else if (nu > 0.0) {
            m.frequencies.push_back(nu);
        } else if (xtb_modes && nu > XTB_IMAGINARY_CUTOFF) {
            m.frequencies.push_back(-nu);
        } else {
            ++left_out;
        }
    }
    std::uint64_t n = r.atoms.total;
    std::uint64_t expected = vibration_count(r, m.rotational.size() == 1);
    if (m.frequencies.size() + static_cast<std::size_t>(left_out) != expected)
        return "the file prints " + std::to_string(m.frequencies.size() + static_cast<std::size_t>(left_out)) +
               " vibrational frequencies for " + std::to_string(n) + " atoms, not " + std::to_string(expected);
    if (r.thermo.projected)
        sources.projected = "3N-" + std::string(m.rotational.size() == 1 ? "6" : "7") + " vibrations as " +
                            std::string(program_name(r.program)) + " took them (the path direction projected out)";
    return {};
}

// A printed molecular mass is another isotope's (D for H, 13C for C: 1 u or
// more) when it differs from the sum of the table's masses by more than
// this (u) plus PRINTED_MASS_RELATIVE of it; ORCA prints 2 decimals, and
// xtb's average masses are an older table (6e-4 u off for HCN).
constexpr double PRINTED_MASS = 0.1;
constexpr double PRINTED_MASS_RELATIVE = 1e-4;

// Sum of the masses the program used for the thermochemistry; refused when
// the file prints another molecular mass (isotopes chosen in its input).
std::string program_mass(const Reading& r, thermo::Molecule& m) {
    m.mass = 0.0;
    for (int z = 1; z < static_cast<int>(r.atoms.count.size()); ++z) {
        std::uint32_t n = r.atoms.count[static_cast<std::size_t>(z)];
        if (n == 0) continue;
        double each = program_atom_mass(r.program, z);
        if (each <= 0.0) return "no isotope mass for " + std::string(element_symbol(z)) + " (no stable isotope)";
        m.mass += n * each;
    }
    if (r.thermo.mass && !(std::fabs(*r.thermo.mass - m.mass) <= PRINTED_MASS + PRINTED_MASS_RELATIVE * m.mass)) {
        bool average = r.program == Program::Orca || r.program == Program::Xtb || r.program == Program::Turbomole;
        return "the file's molecular mass, " + number_text(*r.thermo.mass) + " u, is not the sum of its atoms' " +
               (average ? "average masses" : "most abundant isotopes") + " (" + number_text(std::round(m.mass * 1e5) / 1e5) +
               " u): other isotopes in its input?";
    }
    return {};
}

std::string entropy_word(thermo::Entropy e) {
    switch (e) {
    case thermo::Entropy::Grimme: return "Grimme entropy";
    case thermo::Entropy::Truhlar: return "Truhlar entropy";
    case thermo::Entropy::Rrho: break;
    }
    return {};
}

// The model in words: "RRHO" or "quasi-RRHO (Grimme entropy, Head-Gordon enthalpy, 100 cm-1)".
std::string model_words(const Recompute& o) {
    std::string parts = entropy_word(o.entropy);
    if (o.enthalpy == thermo::Enthalpy::HeadGordon) parts += std::string(parts.empty() ? "" : ", ") + "Head-Gordon enthalpy";
    if (parts.empty()) return "RRHO";
    return "quasi-RRHO (" + parts + ", " + number_text(o.cutoff) + " cm-1)";
}

// True when every value of a result is a number.
bool finite_result(const thermo::Result& res) {
    return std::isfinite(res.zpe) && std::isfinite(res.enthalpy) && std::isfinite(res.gibbs);
}

// Which choices make the formulas overflow, in words of their options:
// "with --concentration 1e+300 mol/L" when its default alone (the gas at 1
// atm; for --scale no scaling) gives finite numbers; else the temperature,
// with the other choices ("at 1e+300 K", "at 298.15 K with --concentration
// 1e+300 mol/L and --scale 1e-300").
std::string overflow_cause(const thermo::Molecule& m, const thermo::Model& model) {
    struct Choice {
        bool chosen;
        std::string words;
        void (*reset)(thermo::Model&);
    };
    const Choice choices[] = {
        {model.concentration > 0.0, "--concentration " + number_text(model.concentration) + " mol/L",
         [](thermo::Model& t) { t.concentration = 0.0; }},
        {model.scale != 1.0, "--scale " + number_text(model.scale), [](thermo::Model& t) { t.scale = 1.0; }},
    };
    std::string all;
    for (const Choice& c : choices) {
        if (!c.chosen) continue;
        all += (all.empty() ? " with " : " and ") + c.words;
        thermo::Model tried = model;
        c.reset(tried);
        if (finite_result(thermo::compute(m, tried))) return "with " + c.words;
    }
    return "at " + number_text(model.temperature) + " K" + all;
}

}  // namespace

bool is_composite(std::string_view method) {
    std::string m = to_upper(method);
    return (m.size() >= 2 && m[0] == 'G' && m[1] >= '1' && m[1] <= '4') || m.starts_with("CBS-") || m.starts_with("W1");
}

std::string printed_model(const Reading& r) {
    std::string program(program_name(r.program));
    if (is_composite(r.method)) return r.method + " composite (" + program + ")";
    if (r.thermo.scale && *r.thermo.scale != 1.0) {
        Reading unscaled = r;
        unscaled.thermo.scale.reset();
        std::string words = printed_model(unscaled);
        return words.insert(words.rfind(" ("), ", frequencies scaled by " + number_text(*r.thermo.scale));
    }
    switch (r.program) {
    case Program::Orca: {
        int major = orca_major(r.version);
        if (major == 0) return "RRHO or quasi-RRHO entropy (ORCA of unknown version)";
        return major >= 4 ? "quasi-RRHO entropy, 100 cm-1 (ORCA)" : "RRHO (ORCA)";
    }
    case Program::Xtb: return "quasi-RRHO entropy, 50 cm-1 (xtb)";
    case Program::Qchem: return "RRHO without electronic entropy (Q-Chem, its kcal/mol printed to 5e-4)";
    default: return "RRHO (" + program + ")";
    }
}

std::string thermo_molecule(const Reading& r, bool xtb_modes, thermo::Molecule& m, MoleculeSources& sources) {
    if (r.atoms.total == 0) return "no atoms of the final geometry found";
    if (!r.has_frequencies && r.atoms.total > 1) return "no frequencies of the final geometry";
    std::string why = program_mass(r, m);
    if (why.empty()) why = rotor(r, m, sources);
    if (why.empty()) why = modes(r, xtb_modes, m, sources);
    if (!why.empty()) return why;
    sources.assumed_symmetry = !r.thermo.symmetry && r.atoms.total > 1;  // an atom has no rotation
    m.symmetry = r.thermo.symmetry.value_or(1);
    if (!r.thermo.multiplicity) return "the file does not give the multiplicity";
    m.multiplicity = *r.thermo.multiplicity;
    return thermo::molecule_problem(m);
}

std::string own_model(const Reading& r, thermo::Model& model) {
    if (!r.temperature) return "the file prints no temperature of its thermochemistry";
    model = thermo::Model{};
    model.temperature = r.temperature->value;
    switch (r.program) {
    case Program::Orca: {
        int major = orca_major(r.version);
        if (major == 0) return "the ORCA version is unknown, so is the model of its printed entropy";
        if (major >= 4) model.entropy = thermo::Entropy::Grimme;
        break;
    }
    case Program::Xtb:
        if (r.thermo.free_rotor_moment <= 0.0 && r.atoms.total > 1) return "the file prints no moments of inertia";
        if (r.atoms.total > 1) model.free_rotor_moment = r.thermo.free_rotor_moment;
        model.entropy = thermo::Entropy::Grimme;
        model.cutoff = 50.0;
        model.electronic_entropy = false;
        break;
    case Program::Nwchem:
        model.electronic_entropy = false;
        model.constants = thermo::NWCHEM_CONSTANTS;
        break;
    case Program::Qchem: model.electronic_entropy = false; break;
    default: break;
    }
    // ORCA prints frequencies already scaled; xtb and NWChem scale them in the thermochemistry.
    if (r.thermo.scale && r.program != Program::Orca) model.scale = *r.thermo.scale;
    if (r.thermo.pressure) model.pressure = *r.thermo.pressure;
    return {};
}

thermo::Model requested_model(const Recompute& o, const Entry& e, double file_temperature) {
    thermo::Model model;
    model.temperature = o.temperature > 0.0 ? o.temperature : file_temperature;
    model.concentration = e.concentration;
    model.entropy = o.entropy;
    model.enthalpy = o.enthalpy;
    model.cutoff = o.cutoff;
    model.scale = o.scale;
    return model;
}

void recompute(Entry& e, const Recompute& o, bool allow_unfinished) {
    Reading& r = e.reading;
    if (is_composite(r.method)) {
        e.failure = "a " + r.method + " job: its totals hold a composite energy, which no recomputation from the frequencies can rebuild";
        return;
    }
    e.failure = refusal(r, Kind::Electronic, allow_unfinished);
    if (!e.failure.empty()) return;
    const Decimal* el = r.value(Kind::Electronic);
    thermo::Molecule m;
    MoleculeSources sources;
    std::string why = thermo_molecule(r, false, m, sources);
    if (!why.empty()) {
        e.failure = "cannot recompute the thermochemistry: " + why;
        return;
    }
    if (e.symmetry) {
        m.symmetry = *e.symmetry;
        sources.assumed_symmetry = false;
    }
    if (o.temperature <= 0.0 && !r.temperature) {
        e.failure = "the file prints no temperature of its thermochemistry; give one with --temperature";
        return;
    }
    thermo::Model model = requested_model(o, e, r.temperature ? r.temperature->value : 0.0);
    if (!(model.temperature > 0.0)) {
        e.failure = "cannot recompute the thermochemistry: the file's temperature, " + r.temperature->text +
                    " K, is not above 0 K; give one with --temperature";
        return;
    }
    thermo::Result res = thermo::compute(m, model);
    // Far outside any chemistry's temperatures, concentrations or scale
    // factors the terms overflow: no infinity or NaN ever reaches the block.
    if (!finite_result(res)) {
        e.failure = "cannot recompute the thermochemistry: " + overflow_cause(m, model) + " the formulas give no finite number";
        return;
    }
    double base = el->value;
    set_kind(r, Kind::Zpe, decimal_from_double(base + res.zpe));
    set_kind(r, Kind::Enthalpy, decimal_from_double(base + res.enthalpy));
    set_kind(r, Kind::Gibbs, decimal_from_double(base + res.gibbs));
    set_kind(r, Kind::ZpeCorrection, decimal_from_double(res.zpe));
    set_kind(r, Kind::EnthalpyCorrection, decimal_from_double(res.enthalpy));
    set_kind(r, Kind::GibbsCorrection, decimal_from_double(res.gibbs));
    r.temperature = decimal_from_double(model.temperature);
    std::string text;
    if (depends_on_temperature(e.kind)) {
        text = " at " + r.temperature->text + " K, ";
        text += e.concentration > 0.0 ? number_text(e.concentration) + " mol/L" : std::string("1 atm");
        text += ", " + model_words(o) + ",";
    }
    std::size_t n = m.frequencies.size();
    if (r.atoms.total == 1) text += " recomputed for a single atom";
    else text += " recomputed from " + std::to_string(n) + (n == 1 ? " frequency" : " frequencies");
    if (o.scale != 1.0 && r.atoms.total > 1) text += " scaled by " + number_text(o.scale);
    if (sources.rotor_from_geometry && depends_on_temperature(e.kind)) text += " and the final geometry";
    if (sources.assumed_symmetry && e.symmetry_text.empty()) text += ", symmetry number 1 (the file gives none)";
    if (!sources.projected.empty()) text += ", " + sources.projected;
    if (!sources.program_choice.empty() && depends_on_temperature(e.kind)) text += ", " + sources.program_choice;
    e.thermo_text = text;
    if (r.program == Program::Turbomole && r.thermo.electrons && r.atoms.total > 1)
        e.warnings.push_back("multiplicity " + std::to_string(m.multiplicity) + " assumed for " +
                             std::to_string(*r.thermo.electrons) + " electrons (Turbomole's outputs do not print it)");
    if (r.thermo.scale && *r.thermo.scale != 1.0 && m.frequencies.size() > 0)
        e.warnings.push_back("the file's own thermochemistry scales the frequencies by " + number_text(*r.thermo.scale) +
                             (r.program == Program::Orca ? " (its printed frequencies are already scaled)" : "") +
                             "; the recomputation scales them by " + number_text(o.scale));
}

}  // namespace collect
