// The formulas of the ideal-gas, rigid-rotor, harmonic-oscillator model and
// of the quasi-harmonic treatments; every term per mole in SI units until
// compute() turns the sums into hartree.
#include "thermo/thermo.h"

#include <cmath>

namespace thermo {

namespace {

constexpr double R = GAS_CONSTANT;

// Number density of the standard state (1/m^3).
double number_density(const Model& model) {
    if (model.concentration > 0.0) return model.concentration * 1000.0 * AVOGADRO;
    return model.pressure / (BOLTZMANN * model.temperature);
}

// Rotational temperature (K) of a constant in cm-1.
double rotational_temperature(double b) { return PLANCK * LIGHT_CM * b / BOLTZMANN; }

}  // namespace

Term translation(const Molecule& m, const Model& model) {
    double t = model.temperature;
    double mass = m.mass * ATOMIC_MASS;
    double lambda = 2.0 * PI * mass * BOLTZMANN * t / (PLANCK * PLANCK);
    double q = std::pow(lambda, 1.5) / number_density(model);
    return {1.5 * R * t, R * (std::log(q) + 2.5)};
}

Term rotation(const Molecule& m, const Model& model) {
    double t = model.temperature;
    double sigma = m.symmetry;
    if (m.rotational.empty()) return {};
    if (m.rotational.size() == 1) {
        double q = t / (sigma * rotational_temperature(m.rotational[0]));
        return {R * t, R * (std::log(q) + 1.0)};
    }
    double product = 1.0;
    for (double b : m.rotational) product *= rotational_temperature(b);
    double q = std::sqrt(PI) / sigma * std::pow(t, 1.5) / std::sqrt(product);
    return {1.5 * R * t, R * (std::log(q) + 1.5)};
}

Term oscillator(double nu, double t) {
    double theta = PLANCK * LIGHT_CM * nu / BOLTZMANN;
    double x = theta / t;
    double em1 = std::expm1(x);
    return {R * theta * (0.5 + 1.0 / em1), R * (x / em1 - std::log1p(-std::exp(-x)))};
}

double free_rotor_entropy(double nu, double t, double bound) {
    double mu = PLANCK / (8.0 * PI * PI * LIGHT_CM * nu);
    double reduced = mu * bound / (mu + bound);
    return R * (0.5 + std::log(std::sqrt(8.0 * PI * PI * PI * reduced * BOLTZMANN * t / (PLANCK * PLANCK))));
}

double weight(double nu, double cutoff) {
    double r = cutoff / nu;
    return 1.0 / (1.0 + r * r * r * r);
}

Term vibration(const Molecule& m, const Model& model, double& zpe) {
    double t = model.temperature;
    Term sum;
    zpe = 0.0;
    for (double raw : m.frequencies) {
        double nu = raw * model.scale;
        Term ho = oscillator(nu, t);
        double w = weight(nu, model.cutoff);
        zpe += 0.5 * R * PLANCK * LIGHT_CM * nu / BOLTZMANN;
        sum.energy += model.enthalpy == Enthalpy::HeadGordon ? w * ho.energy + (1.0 - w) * 0.5 * R * t : ho.energy;
        switch (model.entropy) {
        case Entropy::Rrho:
            sum.entropy += ho.entropy;
            break;
        case Entropy::Grimme:
            sum.entropy += w * ho.entropy + (1.0 - w) * free_rotor_entropy(nu, t, model.free_rotor_moment);
            break;
        case Entropy::Truhlar:
            sum.entropy += nu < model.cutoff ? oscillator(model.cutoff, t).entropy : ho.entropy;
            break;
        }
    }
    return sum;
}

Term electronic(const Molecule& m, const Model& model) {
    if (!model.electronic_entropy) return {};
    return {0.0, R * std::log(static_cast<double>(m.multiplicity))};
}

Result compute(const Molecule& m, const Model& model) {
    double zpe = 0.0;
    Term parts[] = {translation(m, model), rotation(m, model), vibration(m, model, zpe), electronic(m, model)};
    Term total;
    for (const Term& p : parts) total.energy += p.energy, total.entropy += p.entropy;
    double t = model.temperature;
    double enthalpy = total.energy + R * t;
    Result r;
    r.zpe = zpe / HARTREE_MOLAR;
    r.energy = total.energy / HARTREE_MOLAR;
    r.enthalpy = enthalpy / HARTREE_MOLAR;
    r.gibbs = (enthalpy - t * total.entropy) / HARTREE_MOLAR;
    r.entropy = total.entropy;
    return r;
}

std::string model_problem(const Model& model) {
    // Written so that NaN fails every test.
    if (!(model.temperature > 0.0 && std::isfinite(model.temperature))) return "the temperature must be above 0 K";
    if (!(model.concentration >= 0.0 && std::isfinite(model.concentration)))
        return "the concentration must be above 0 mol/L";
    if (!(model.pressure > 0.0 && std::isfinite(model.pressure))) return "the pressure must be above 0 Pa";
    if (!(model.cutoff > 0.0 && std::isfinite(model.cutoff))) return "the cut-off must be above 0 cm-1";
    if (!(model.scale > 0.0 && model.scale <= 2.0)) return "the scale factor must be above 0 and at most 2";
    if (!(model.free_rotor_moment > 0.0 && std::isfinite(model.free_rotor_moment)))
        return "the free rotor's moment bound must be above 0";
    return {};
}

std::string molecule_problem(const Molecule& m) {
    if (!(m.mass > 0.0 && std::isfinite(m.mass))) return "no molecular mass";
    if (m.rotational.size() == 2 || m.rotational.size() > 3) return "two or more than three rotational constants";
    for (double b : m.rotational)
        if (!(b > 0.0 && std::isfinite(b))) return "a rotational constant that is not a positive number";
    for (double nu : m.frequencies)
        if (!(nu > 0.0 && std::isfinite(nu))) return "a vibrational frequency that is not a positive number";
    if (m.symmetry < 1) return "a rotational symmetry number below 1";
    if (m.multiplicity < 1) return "a multiplicity below 1";
    return {};
}

}  // namespace thermo
