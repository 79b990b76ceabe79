// Conformers of one species: the files given one name. Their values are
// combined into one entry (the lowest, a Boltzmann average or the ensemble
// free energy), after checks that they are one species.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "collect.h"

namespace collect {

namespace {

struct ModeWord {
    Conformers mode;
    std::string_view word;
};
constexpr ModeWord MODE_WORDS[] = {
    {Conformers::Lowest, "lowest"},
    {Conformers::Boltzmann, "boltzmann"},
    {Conformers::Ensemble, "ensemble"},
};

// The weights' temperature when neither --temperature nor the files give one.
constexpr double DEFAULT_TEMPERATURE = 298.15;
// Molecular masses (u) further apart than this are of other isotopes.
constexpr double MASS_APART = 0.5;

// x with that many decimals; a number too long for that form (an ensemble
// free energy at 1e300 K) in the shortest form that reads back as x.
std::string fixed(double x, int decimals) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return decimal_from_double(x).text;
    return std::string(buf, res.ptr);
}

// Digits after the point of a number text ("-76.0107" has 4).
int decimals(const std::string& text) {
    std::size_t point = text.find('.');
    if (point == std::string::npos || text.find_first_of("eE") != std::string::npos) return -1;
    return static_cast<int>(text.size() - point - 1);
}

// The words of each conformer: its file, its value above the lowest in
// kcal/mol and (for the averages) its weight.
std::string conformer_list(const std::vector<const Entry*>& list, const std::vector<double>& energies,
                           const std::vector<double>& weights, bool with_weights) {
    double lowest = *std::min_element(energies.begin(), energies.end());
    std::string words;
    for (std::size_t i = 0; i < list.size(); ++i) {
        double above = (energies[i] - lowest) * KCAL_PER_HARTREE;
        words += (i == 0 ? "" : ", ") + printable(list[i]->path) + " " + (above > 0.0 ? "+" : "") + fixed(above, 2) +
                 " kcal/mol";
        if (with_weights) words += " " + fixed(100.0 * weights[i], 1) + "%";
    }
    return words;
}

// Why the entries cannot be conformers of one species; empty when they can.
std::string species_problem(const std::vector<Entry*>& list) {
    const Entry& first = *list.front();
    if (is_correction(first.kind))
        return "files given one name are conformers, but a correction (" + std::string(kind_word(first.kind)) +
               ") has no lowest conformer: collect their totals";
    std::string formula = hill_formula(first.reading.atoms);
    for (const Entry* e : list) {
        if (e->kind != first.kind)
            return "the name " + first.name + " is given to files of different kinds of energy (" +
                   printable(first.path) + ", " + printable(e->path) + "); give names as NAME=FILE";
        if (e != &first && e->identity && e->identity == first.identity)
            return "the same file as " + printable(first.path) + ", given twice as a conformer of " + first.name;
        std::string other = hill_formula(e->reading.atoms);
        if (other != formula)
            return "not a conformer of " + first.name + ": " + printable(e->path) + " is " + other + ", " +
                   printable(first.path) + " " + formula;
        // One program prints its masses of one kind (isotopes or averages):
        // half a unit apart, other isotopes were chosen (D for H).
        const std::optional<double>& m = e->reading.thermo.mass;
        const std::optional<double>& m0 = first.reading.thermo.mass;
        if (m && m0 && e->reading.program == first.reading.program && std::fabs(*m - *m0) > MASS_APART)
            return "not a conformer of " + first.name + ": " + printable(e->path) + " prints a molecular mass of " +
                   fixed(*m, 5) + " u, " + printable(first.path) + " " + fixed(*m0, 5) + " u (other isotopes)";
    }
    return {};
}

}  // namespace

bool conformers_from_word(std::string_view word, Conformers& mode) {
    for (const ModeWord& m : MODE_WORDS) {
        if (m.word == word) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

double combine_conformers(const std::vector<double>& energies, Conformers mode, double temperature,
                          std::vector<double>& weights) {
    double lowest = *std::min_element(energies.begin(), energies.end());
    double rt = thermo::GAS_CONSTANT * temperature / thermo::HARTREE_MOLAR;
    double sum = 0.0;
    weights.clear();
    for (double e : energies) {
        weights.push_back(std::exp(-(e - lowest) / rt));
        sum += weights.back();
    }
    double average = 0.0;
    for (std::size_t i = 0; i < energies.size(); ++i) {
        weights[i] /= sum;
        average += weights[i] * (energies[i] - lowest);
    }
    switch (mode) {
    case Conformers::Boltzmann: return lowest + average;
    case Conformers::Ensemble: return lowest - rt * std::log(sum);
    case Conformers::Lowest: break;
    }
    return lowest;
}

void merge_conformers(std::vector<Entry>& entries, Conformers mode, double temperature) {
    std::map<std::string, std::vector<Entry*>> by_name;
    for (Entry& e : entries)
        if (e.name_given) by_name[e.name].push_back(&e);
    std::vector<bool> merged(entries.size(), false);  // folded into another entry
    for (auto& [name, list] : by_name) {
        if (list.size() < 2) continue;
        const Entry* refused = nullptr;
        for (const Entry* e : list)
            if (!e->failure.empty() && refused == nullptr) refused = e;
        if (refused != nullptr) {
            for (Entry* e : list)
                if (e->failure.empty())
                    e->failure = "another conformer of " + name + ", " + printable(refused->path) + ", is refused";
            continue;
        }
        if (std::string why = species_problem(list); !why.empty()) {
            for (Entry* e : list) e->failure = why, e->warnings.clear();
            continue;
        }
        // Another program, method, basis set, solvent or temperature: a
        // warning, as within a group, naming the conformer.
        for (Entry* e : list) {
            if (e == list.front()) continue;
            std::vector<Entry> pair{*list.front(), *e};
            pair[0].group = pair[1].group = 0;
            pair[1].warnings.clear();
            compare_entries(pair);
            for (const std::string& w : pair[1].warnings) e->warnings.push_back(w);
        }
        std::vector<double> energies;
        int digits = 0;
        for (const Entry* e : list) {
            energies.push_back(e->value.value);
            digits = std::max(digits, decimals(e->value.text));
        }
        std::size_t low = static_cast<std::size_t>(std::min_element(energies.begin(), energies.end()) - energies.begin());
        Entry& kept = *list[low];
        double t = temperature > 0.0 ? temperature
                   : kept.reading.temperature && depends_on_temperature(kept.kind) ? kept.reading.temperature->value
                                                                                  : DEFAULT_TEMPERATURE;
        std::vector<double> weights;
        double value = combine_conformers(energies, mode, t, weights);
        std::vector<const Entry*> shown(list.begin(), list.end());
        std::string count = std::to_string(list.size()) + " conformers";
        std::string at = " at " + decimal_from_double(t).text + " K";
        if (mode == Conformers::Lowest) {
            kept.conformer_text = ", lowest of " + count + " (" + conformer_list(shown, energies, weights, false) + ")";
        } else {
            kept.value = digits < 0 ? decimal_from_double(value) : Decimal{value, fixed(value, digits)};
            kept.conformer_text = (mode == Conformers::Boltzmann ? ", Boltzmann average of " : ", ensemble free energy of ") +
                                  count + at + " (" + conformer_list(shown, energies, weights, true) + ")";
        }
        for (Entry* e : list) {
            if (e == &kept) continue;
            for (const std::string& w : e->warnings) kept.warnings.push_back("conformer " + printable(e->path) + ": " + w);
            // A saddle point among minima (or the reverse) is no conformer of theirs.
            const Reading& r = e->reading;
            if (r.has_frequencies && kept.reading.has_frequencies && r.imaginary != kept.reading.imaginary)
                kept.warnings.push_back("conformer " + printable(e->path) + " has " + std::to_string(r.imaginary) +
                                        " imaginary frequencies, " + printable(kept.path) + " " +
                                        std::to_string(kept.reading.imaginary));
            merged[static_cast<std::size_t>(e - entries.data())] = true;
        }
    }
    std::vector<Entry> kept;
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!merged[i]) kept.push_back(std::move(entries[i]));
    entries = std::move(kept);
}

}  // namespace collect
