// The energetic span model of a catalytic cycle: from the Gibbs energies of
// its intermediates and transition states, in cycle order, the turnover
// frequency, each state's degree of TOF control, the TOF-determining
// transition state and intermediate, the energetic span and the span
// approximation of the TOF. Pure computation: numbers in, numbers out.
//
// Exponentials are taken in logarithms throughout (log-sum-exp with prefix
// and suffix sums), so that spans far beyond exp()'s range, a reaction
// energy of -100 kcal/mol and one of -1e-9 kcal/mol all come out exact to
// rounding; the double sum over TS-intermediate pairs costs O(n).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace span {

// ------------------------------------------------------------- constants

// The SI defining constants, exact; 1 kcal is 4184 J. The hartree is the
// CODATA 2018 value (not exact).
constexpr double PLANCK = 6.62607015e-34;                // J s
constexpr double BOLTZMANN = 1.380649e-23;               // J/K
constexpr double AVOGADRO = 6.02214076e23;               // 1/mol
constexpr double ELEMENTARY_CHARGE = 1.602176634e-19;    // C
constexpr double GAS_CONSTANT = BOLTZMANN * AVOGADRO;    // J/(mol K)
constexpr double HARTREE = 4.3597447222071e-18;          // J
constexpr double DEFAULT_TEMPERATURE = 298.15;           // K

// ----------------------------------------------------------------- units

enum class Unit { Kcal, Kj, Ev, Hartree };

// J/mol in one of the unit: 4184 for kcal/mol, 1000 for kJ/mol, e N_A for
// eV, E_h N_A for hartree.
double joules_per_mole(Unit unit);
// The unit as output writes it: "kcal/mol", "kJ/mol", "eV", "hartree".
std::string_view unit_label(Unit unit);
// The unit an option word names, in any case: "kcal", "kcal/mol", "kj",
// "kJ/mol", "ev", "hartree"; false for any other word.
bool unit_from_word(std::string_view word, Unit& unit);
// The units a header line names by its words: "kcal/mol" or "kcal",
// "kJ/mol" or "kJ", "eV", "hartree" or "Eh", any case, also in
// parentheses or brackets: "Relative energies (kJ/mol)". In the order of
// Unit, each once.
std::vector<Unit> units_named(std::string_view line);

// ----------------------------------------------------------------- cycle

enum class Kind { Intermediate, TransitionState };

// A state of the cycle: an intermediate or a transition state.
struct State {
    std::string label;
    Kind kind = Kind::Intermediate;
    double energy = 0.0;  // Gibbs energy in the cycle's unit, from any zero
};

// One turnover of a catalytic cycle. The states are in cycle order: the
// first follows the last state of the previous turnover. A TS comes
// "after" an intermediate when it stands later in this order.
struct Cycle {
    std::vector<State> states;
    double reaction_energy = 0.0;  // Gibbs energy of one turnover (products minus reactants)
    Unit unit = Unit::Kcal;
    double temperature = DEFAULT_TEMPERATURE;  // K
};

// Why a cycle has no span; each with an input that gives it.
enum class Problem {
    None,
    NoTransitionState,  // states I, I: nothing to cross
    NoIntermediate,     // states TS, TS: nothing to start from
    NotFinite,          // an energy or the reaction energy NaN or infinite
    TooLarge,           // energies 1e300 kcal/mol apart: beyond any sum in RT units
    BadTemperature,     // temperature 0, negative or not finite
};

// The first thing that makes the cycle unusable, or Problem::None.
Problem check(const Cycle& cycle);
// A sentence for a problem: "the cycle has no transition state".
std::string_view problem_text(Problem problem);

// ---------------------------------------------------------------- result

struct Result {
    std::vector<double> control;  // degree of TOF control of each state, in [0, 1]
    std::size_t tdts = 0;         // the TS of largest control (the first of equals)
    std::size_t tdi = 0;          // the intermediate of largest control
    bool tdts_before_tdi = false; // the TDTS stands before the TDI in cycle order
    double span = 0.0;            // energetic span, in the cycle's unit
    bool tof_positive = false;    // the cycle is exergonic: it turns over forward
    double log_tof = 0.0;         // ln(TOF / s^-1), when tof_positive
    double log_span_tof = 0.0;    // ln of the span approximation (k_B T/h) e^(-span/RT), when tof_positive
    double log_sum = 0.0;         // ln of the sum over TS i, intermediate j of e^(span of the pair / RT),
                                  // the pair's span T_i - I_j (+ dG_r when the TS comes first)
};

// The model's numbers for a cycle that check() accepts (throws
// std::invalid_argument otherwise). O(n) in the number of states.
Result analyse(const Cycle& cycle);

// ln(k_B T / h) in ln(1/s).
double log_eyring_prefactor(double temperature);
// A positive number given by its natural logarithm, written with `digits`
// decimals in the mantissa as printf's %.*e would write e^log_value:
// "6.615e-04", "1.000e-300", "2.500e-1200" where a double cannot hold it.
std::string scientific(double log_value, int digits);
// Digits after the decimal point of a number as written ("-27.50": 2),
// an exponent moving the point ("2.5e-3": 4, "1.5e3": 0).
int decimals(std::string_view number);
// An energy with `digits` decimals, never "-0.0".
std::string fixed(double value, int digits);

}  // namespace span
