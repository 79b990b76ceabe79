// Thermochemistry of an ideal gas of molecules from their harmonic
// frequencies: translation, rigid rotation, vibration and the electronic
// ground state, with the quasi-harmonic treatments of low modes that
// published free-energy profiles use. Pure computation: numbers in, numbers
// out, no files. Constants are CODATA 2018 throughout.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace thermo {

// ------------------------------------------------------------- constants

constexpr double PLANCK = 6.62607015e-34;         // J s
constexpr double BOLTZMANN = 1.380649e-23;        // J/K
constexpr double AVOGADRO = 6.02214076e23;        // 1/mol
constexpr double GAS_CONSTANT = BOLTZMANN * AVOGADRO;  // J/(mol K)
constexpr double LIGHT_CM = 2.99792458e10;        // cm/s: frequencies are wavenumbers
constexpr double HARTREE = 4.3597447222071e-18;   // J
constexpr double HARTREE_MOLAR = HARTREE * AVOGADRO;  // J/mol
constexpr double ATOMIC_MASS = 1.66053906660e-27;  // kg
constexpr double ATMOSPHERE = 101325.0;           // Pa
constexpr double PI = 3.14159265358979323846;
// Grimme's average molecular moment of inertia, the free rotor's upper bound (kg m^2).
constexpr double GRIMME_MOMENT = 1e-44;

// A set of constants the formulas use. Recomputed values always use
// CODATA 2018; a program's own rounded set serves only to reproduce its
// printed numbers.
struct Constants {
    double planck;         // J s
    double boltzmann;      // J/K
    double gas_constant;   // J/(mol K)
    double light_cm;       // cm/s
    double hartree_molar;  // J/mol
    double atomic_mass;    // kg
};
constexpr Constants CODATA_2018{PLANCK, BOLTZMANN, GAS_CONSTANT, LIGHT_CM, HARTREE_MOLAR, ATOMIC_MASS};
// NWChem's: h = 6.626e-27 erg s, k = 1.3807e-16 erg/K, R = 1.9863 cal/(mol K),
// c = 2.998e10 cm/s, 627.5093314 kcal/mol per hartree, u = 1.6605e-24 g.
constexpr Constants NWCHEM_CONSTANTS{6.626e-34, 1.3807e-23, 1.9863 * 4.184, 2.998e10, 627.5093314 * 4184.0, 1.6605e-27};

// ----------------------------------------------------------------- input

// The vibrational entropy of the low modes.
enum class Entropy {
    Rrho,     // harmonic oscillator for every mode
    Grimme,   // blend with a free rotor, weight 1 / (1 + (cutoff / nu)^4)
    Truhlar,  // frequencies below the cutoff raised to it
};
// The vibrational energy of the low modes.
enum class Enthalpy {
    Rrho,        // harmonic oscillator for every mode
    HeadGordon,  // blend with a free rotor's RT/2, Grimme's weight
};

// What the formulas need of one molecule.
struct Molecule {
    double mass = 0.0;                 // u, the sum of the isotopic masses used
    std::vector<double> rotational;    // cm-1: none for an atom, one for a linear molecule, three otherwise
    int symmetry = 1;                  // rotational symmetry number
    int multiplicity = 1;              // of the electronic ground state
    std::vector<double> frequencies;   // real vibrational frequencies, cm-1, each > 0
};

// One atom of a geometry for the moments of inertia.
struct MassPoint {
    double mass = 0.0;            // u
    double x = 0.0, y = 0.0, z = 0.0;  // Angstrom
};

// How to treat it.
struct Model {
    double temperature = 298.15;       // K
    double pressure = ATMOSPHERE;      // Pa, the standard state when concentration is 0
    double concentration = 0.0;        // mol/L; 0: ideal gas at `pressure`
    Entropy entropy = Entropy::Rrho;
    Enthalpy enthalpy = Enthalpy::Rrho;
    double cutoff = 100.0;             // cm-1, of the quasi-harmonic treatments
    double scale = 1.0;                // multiplies every frequency first
    double free_rotor_moment = GRIMME_MOMENT;  // kg m^2, bound of Grimme's free-rotor moment
    bool electronic_entropy = true;    // R ln(multiplicity)
    Constants constants = CODATA_2018;
};

// ---------------------------------------------------------------- output

// A contribution per mole: inner energy (J/mol) and entropy (J/(mol K)).
struct Term {
    double energy = 0.0;
    double entropy = 0.0;
};

// Corrections to the electronic energy, in hartree per molecule.
struct Result {
    double zpe = 0.0;        // zero-point energy, never damped
    double energy = 0.0;     // U - E_el (zero-point energy included)
    double enthalpy = 0.0;   // H - E_el
    double gibbs = 0.0;      // G - E_el
    double entropy = 0.0;    // S, J/(mol K)
};

// ------------------------------------------------------------ the formulas

// Translation of the molecule's mass at the model's temperature and standard state.
Term translation(const Molecule& m, const Model& model);
// Rigid rotation: none for an atom, RT and R(ln q + 1) for a linear
// molecule, 3/2 RT and R(ln q + 3/2) otherwise.
Term rotation(const Molecule& m, const Model& model);
// Harmonic energy (zero-point part included) and entropy of one mode of
// frequency nu (cm-1, already scaled) at temperature t.
Term oscillator(double nu, double t, const Constants& k = CODATA_2018);
// Entropy of a free rotor with the moment of a mode of frequency nu (cm-1),
// bounded by `bound` (kg m^2), at temperature t.
double free_rotor_entropy(double nu, double t, double bound, const Constants& k = CODATA_2018);
// Grimme's weight of the oscillator for a mode of frequency nu against the cutoff.
double weight(double nu, double cutoff);
// All vibrations under the model's entropy and enthalpy treatments; the
// zero-point energy (J/mol, undamped) goes to `zpe`.
Term vibration(const Molecule& m, const Model& model, double& zpe);
// Electronic ground state: entropy R ln(multiplicity), no energy.
Term electronic(const Molecule& m, const Model& model);
// Everything together: ZPE, U, H = U + RT and G = H - TS, less E_el, in hartree.
Result compute(const Molecule& m, const Model& model);

// ------------------------------------------------- rotors from a geometry

// The eigenvalues of a symmetric 3x3 matrix, ascending, by cyclic Jacobi
// rotations (only the upper triangle is read).
std::array<double, 3> symmetric_eigenvalues(std::array<std::array<double, 3>, 3> a);
// The principal moments of inertia (u A^2, ascending) about the centre of mass.
std::array<double, 3> principal_moments(const std::vector<MassPoint>& atoms);
// The rotational constant (cm-1) of a moment of inertia in u A^2 (> 0).
double rotational_constant(double moment, const Constants& k = CODATA_2018);
// The smallest moment of a linear molecule is at most this fraction of the
// largest (an off-axis atom 0.3 pm from the axis of HCN reaches it).
constexpr double LINEAR_MOMENT = 1e-6;
// The rotational constants of Molecule::rotational from principal moments
// (u A^2, ascending): none when all three are zero (an atom), the one of a
// linear molecule when the smallest is below LINEAR_MOMENT of the largest,
// else three.
std::vector<double> rotor_constants(const std::array<double, 3>& moments, const Constants& k = CODATA_2018);

// What is wrong with a model (a temperature, concentration, cutoff or
// scale factor out of range); empty when it can be used.
std::string model_problem(const Model& model);
// What is wrong with a molecule (no mass, a rotational constant or a
// frequency that is not positive, a symmetry number or multiplicity below
// 1); empty when it can be used.
std::string molecule_problem(const Molecule& m);

}  // namespace thermo
