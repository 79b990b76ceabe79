// The elements: symbols and standard atomic weights, and the molecular mass.
#include <algorithm>

#include "readers.h"

namespace readers {

namespace {

struct Element {
    std::string_view symbol;
    double weight;
};

// Standard atomic weights, IUPAC 2021, abridged to five significant figures
// (Table 2 of "Standard atomic weights of the elements 2021", CIAAW, Pure
// Appl. Chem. 2022). Elements without a standard atomic weight carry the
// mass number of their longest-lived isotope, as periodic tables print it.
// One table for every program, so that a diagram mixing programs passes the
// converter's mass check.
constexpr Element ELEMENTS[] = {
    {"", 0.0},
    {"H", 1.0080},    {"He", 4.0026},   {"Li", 6.94},     {"Be", 9.0122},   {"B", 10.81},
    {"C", 12.011},    {"N", 14.007},    {"O", 15.999},    {"F", 18.998},    {"Ne", 20.180},
    {"Na", 22.990},   {"Mg", 24.305},   {"Al", 26.982},   {"Si", 28.085},   {"P", 30.974},
    {"S", 32.06},     {"Cl", 35.45},    {"Ar", 39.95},    {"K", 39.098},    {"Ca", 40.078},
    {"Sc", 44.956},   {"Ti", 47.867},   {"V", 50.942},    {"Cr", 51.996},   {"Mn", 54.938},
    {"Fe", 55.845},   {"Co", 58.933},   {"Ni", 58.693},   {"Cu", 63.546},   {"Zn", 65.38},
    {"Ga", 69.723},   {"Ge", 72.630},   {"As", 74.922},   {"Se", 78.971},   {"Br", 79.904},
    {"Kr", 83.798},   {"Rb", 85.468},   {"Sr", 87.62},    {"Y", 88.906},    {"Zr", 91.222},
    {"Nb", 92.906},   {"Mo", 95.95},    {"Tc", 97.0},     {"Ru", 101.07},   {"Rh", 102.91},
    {"Pd", 106.42},   {"Ag", 107.87},   {"Cd", 112.41},   {"In", 114.82},   {"Sn", 118.71},
    {"Sb", 121.76},   {"Te", 127.60},   {"I", 126.90},    {"Xe", 131.29},   {"Cs", 132.91},
    {"Ba", 137.33},   {"La", 138.91},   {"Ce", 140.12},   {"Pr", 140.91},   {"Nd", 144.24},
    {"Pm", 145.0},    {"Sm", 150.36},   {"Eu", 151.96},   {"Gd", 157.25},   {"Tb", 158.93},
    {"Dy", 162.50},   {"Ho", 164.93},   {"Er", 167.26},   {"Tm", 168.93},   {"Yb", 173.05},
    {"Lu", 174.97},   {"Hf", 178.49},   {"Ta", 180.95},   {"W", 183.84},    {"Re", 186.21},
    {"Os", 190.23},   {"Ir", 192.22},   {"Pt", 195.08},   {"Au", 196.97},   {"Hg", 200.59},
    {"Tl", 204.38},   {"Pb", 207.2},    {"Bi", 208.98},   {"Po", 209.0},    {"At", 210.0},
    {"Rn", 222.0},    {"Fr", 223.0},    {"Ra", 226.0},    {"Ac", 227.0},    {"Th", 232.04},
    {"Pa", 231.04},   {"U", 238.03},    {"Np", 237.0},    {"Pu", 244.0},    {"Am", 243.0},
    {"Cm", 247.0},    {"Bk", 247.0},    {"Cf", 251.0},    {"Es", 252.0},    {"Fm", 257.0},
    {"Md", 258.0},    {"No", 259.0},    {"Lr", 262.0},    {"Rf", 267.0},    {"Db", 270.0},
    {"Sg", 269.0},    {"Bh", 270.0},    {"Hs", 270.0},    {"Mt", 278.0},    {"Ds", 281.0},
    {"Rg", 281.0},    {"Cn", 285.0},    {"Nh", 286.0},    {"Fl", 289.0},    {"Mc", 290.0},
    {"Lv", 293.0},    {"Ts", 294.0},    {"Og", 294.0},
};
constexpr int LAST_ELEMENT = 118;
static_assert(sizeof ELEMENTS / sizeof ELEMENTS[0] == LAST_ELEMENT + 1);

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Slot of a symbol of one or two letters (first upper, second lower or
// none) in a table of 26 x 27 entries.
constexpr int slot(char first, char second) {
    return (first - 'A') * 27 + (second == 0 ? 0 : second - 'a' + 1);
}

// Mass (u) of the most abundant isotope of each element with a stable or
// primordial one, the masses Gaussian, Psi4 and NWChem use for the
// thermochemistry (atomic mass evaluation 2016); 0 for the elements without
// (technetium, promethium, polonium and heavier but thorium and uranium).
constexpr double ISOTOPE_MASS[] = {
    0.0,
    1.00782503223, 4.00260325413, 7.0160034366, 9.012183065, 11.00930536,        // H-B
    12.0, 14.00307400443, 15.99491461957, 18.99840316273, 19.9924401762,        // C-Ne
    22.989769282, 23.985041697, 26.98153853, 27.97692653465, 30.97376199842,    // Na-P
    31.9720711744, 34.968852682, 39.9623831237, 38.9637064864, 39.962590863,    // S-Ca
    44.95590828, 47.94794198, 50.94395704, 51.94050623, 54.93804391,            // Sc-Mn
    55.93493633, 58.93319429, 57.93534241, 62.92959772, 63.92914201,            // Fe-Zn
    68.9255735, 73.921177761, 74.92159457, 79.9165218, 78.9183376,              // Ga-Br
    83.9114977282, 84.9117897379, 87.9056125, 88.9058403, 89.9046977,           // Kr-Zr
    92.906373, 97.90540482, 0.0, 101.9043441, 102.905498,                       // Nb-Rh
    105.9034804, 106.9050916, 113.90336509, 114.903878776, 119.90220163,        // Pd-Sn
    120.903812, 129.906222748, 126.9044719, 131.9041550856, 132.905451961,      // Sb-Cs
    137.905247, 138.9063563, 139.9054431, 140.9076576, 141.907729,              // Ba-Nd
    0.0, 151.9197397, 152.921238, 157.9241123, 158.9253547,                     // Pm-Tb
    163.9291819, 164.9303288, 165.9302995, 168.9342179, 173.9388664,            // Dy-Yb
    174.9407752, 179.946557, 180.9479958, 183.95093092, 186.9557501,            // Lu-Re
    191.961477, 192.9629216, 194.9647917, 196.96656879, 201.9706434,            // Os-Hg
    204.9744278, 207.9766525, 208.9803991,                                      // Tl-Bi
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 232.0380558, 0.0, 238.0507884,               // Po-U
};
static_assert(sizeof ISOTOPE_MASS / sizeof ISOTOPE_MASS[0] == 93);

struct SymbolIndex {
    unsigned char z[26 * 27]{};
};

constexpr SymbolIndex make_index() {
    SymbolIndex index;
    for (int z = 1; z <= LAST_ELEMENT; ++z) {
        std::string_view s = ELEMENTS[z].symbol;
        index.z[slot(s[0], s.size() > 1 ? s[1] : 0)] = static_cast<unsigned char>(z);
    }
    return index;
}

constexpr SymbolIndex SYMBOLS = make_index();

}  // namespace

int element_number(std::string_view symbol) {
    if (symbol.empty() || symbol.size() > 2) return 0;
    char first = upper(symbol[0]);
    char second = symbol.size() == 2 ? lower(symbol[1]) : 0;
    if (!is_upper(first) || (second != 0 && !is_lower(second))) return 0;
    return SYMBOLS.z[slot(first, second)];
}

int element_from_label(std::string_view label) {
    std::size_t n = 0;
    while (n < label.size() && (is_upper(upper(label[n])))) ++n;
    return element_number(label.substr(0, n));
}

std::string_view element_symbol(int z) {
    return z >= 1 && z <= LAST_ELEMENT ? ELEMENTS[z].symbol : std::string_view();
}

double atomic_weight(int z) {
    return z >= 1 && z <= LAST_ELEMENT ? ELEMENTS[z].weight : 0.0;
}

double isotope_mass(int z) {
    return z >= 1 && z <= 92 ? ISOTOPE_MASS[z] : 0.0;
}

double molecular_mass(const Atoms& atoms) {
    double mass = 0.0;
    for (int z = 1; z <= LAST_ELEMENT; ++z) mass += atoms.count[static_cast<std::size_t>(z)] * ELEMENTS[z].weight;
    return mass;
}

std::string hill_formula(const Atoms& atoms) {
    auto count_of = [&](int z) { return atoms.count[static_cast<std::size_t>(z)]; };
    auto term = [&](int z) {
        std::uint32_t n = count_of(z);
        return std::string(ELEMENTS[z].symbol) + (n > 1 ? std::to_string(n) : "");
    };
    constexpr int CARBON = 6, HYDROGEN = 1;
    bool carbon = count_of(CARBON) > 0;
    std::string formula;
    if (carbon) formula = term(CARBON) + (count_of(HYDROGEN) > 0 ? term(HYDROGEN) : "");
    // The rest by symbol; a symbol sorts as text ("Cl" after "C", "B" before "Br").
    std::vector<int> rest;
    for (int z = 1; z <= LAST_ELEMENT; ++z)
        if (count_of(z) > 0 && !(carbon && (z == CARBON || z == HYDROGEN))) rest.push_back(z);
    std::sort(rest.begin(), rest.end(), [](int a, int b) { return ELEMENTS[a].symbol < ELEMENTS[b].symbol; });
    for (int z : rest) formula += term(z);
    return formula;
}

}  // namespace readers
