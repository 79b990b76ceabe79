// The formulas of the ideal-gas, rigid-rotor, harmonic-oscillator model and
// of the quasi-harmonic treatments; every term per mole in SI units until
// compute() turns the sums into hartree.
#include "thermo/thermo.h"

#include <cmath>

namespace thermo {

namespace {

// Number density of the standard state (1/m^3).
double number_density(const Model& model) {
    if (model.concentration > 0.0) return model.concentration * 1000.0 * AVOGADRO;
    return model.pressure / (model.constants.boltzmann * model.temperature);
}

// Rotational temperature (K) of a constant in cm-1.
double rotational_temperature(double b, const Constants& k) { return k.planck * k.light_cm * b / k.boltzmann; }

}  // namespace

Term translation(const Molecule& m, const Model& model) {
    const Constants& k = model.constants;
    double t = model.temperature, r = k.gas_constant;
    double mass = m.mass * k.atomic_mass;
    double lambda = 2.0 * PI * mass * k.boltzmann * t / (k.planck * k.planck);
    double q = std::pow(lambda, 1.5) / number_density(model);
    return {1.5 * r * t, r * (std::log(q) + 2.5)};
}

Term rotation(const Molecule& m, const Model& model) {
    const Constants& k = model.constants;
    double t = model.temperature, r = k.gas_constant;
    double sigma = m.symmetry;
    if (m.rotational.empty()) return {};
    if (m.rotational.size() == 1) {
        double q = t / (sigma * rotational_temperature(m.rotational[0], k));
        return {r * t, r * (std::log(q) + 1.0)};
    }
    double product = 1.0;
    for (double b : m.rotational) product *= rotational_temperature(b, k);
    double q = std::sqrt(PI) / sigma * std::pow(t, 1.5) / std::sqrt(product);
    return {1.5 * r * t, r * (std::log(q) + 1.5)};
}

Term oscillator(double nu, double t, const Constants& k) {
    double r = k.gas_constant;
    double theta = k.planck * k.light_cm * nu / k.boltzmann;
    double x = theta / t;
    double em1 = std::expm1(x);
    return {r * theta * (0.5 + 1.0 / em1), r * (x / em1 - std::log1p(-std::exp(-x)))};
}

double free_rotor_entropy(double nu, double t, double bound, const Constants& k) {
    double mu = k.planck / (8.0 * PI * PI * k.light_cm * nu);
    double reduced = mu * bound / (mu + bound);
    return k.gas_constant *
           (0.5 + std::log(std::sqrt(8.0 * PI * PI * PI * reduced * k.boltzmann * t / (k.planck * k.planck))));
}

double weight(double nu, double cutoff) {
    double r = cutoff / nu;
    return 1.0 / (1.0 + r * r * r * r);
}

Term vibration(const Molecule& m, const Model& model, double& zpe) {
    const Constants& k = model.constants;
    double t = model.temperature, r = k.gas_constant;
    Term sum;
    zpe = 0.0;
    for (double raw : m.frequencies) {
        double nu = raw * model.scale;
        Term ho = oscillator(nu, t, k);
        double w = weight(nu, model.cutoff);
        zpe += 0.5 * r * k.planck * k.light_cm * nu / k.boltzmann;
        sum.energy += model.enthalpy == Enthalpy::HeadGordon ? w * ho.energy + (1.0 - w) * 0.5 * r * t : ho.energy;
        switch (model.entropy) {
        case Entropy::Rrho:
            sum.entropy += ho.entropy;
            break;
        case Entropy::Grimme:
            sum.entropy += w * ho.entropy + (1.0 - w) * free_rotor_entropy(nu, t, model.free_rotor_moment, k);
            break;
        case Entropy::Truhlar:
            sum.entropy += nu < model.cutoff ? oscillator(model.cutoff, t, k).entropy : ho.entropy;
            break;
        }
    }
    return sum;
}

Term electronic(const Molecule& m, const Model& model) {
    if (!model.electronic_entropy) return {};
    return {0.0, model.constants.gas_constant * std::log(static_cast<double>(m.multiplicity))};
}

Result compute(const Molecule& m, const Model& model) {
    double zpe = 0.0;
    Term parts[] = {translation(m, model), rotation(m, model), vibration(m, model, zpe), electronic(m, model)};
    Term total;
    for (const Term& p : parts) total.energy += p.energy, total.entropy += p.entropy;
    double t = model.temperature, eh = model.constants.hartree_molar;
    double enthalpy = total.energy + model.constants.gas_constant * t;
    Result r;
    r.zpe = zpe / eh;
    r.energy = total.energy / eh;
    r.enthalpy = enthalpy / eh;
    r.gibbs = (enthalpy - t * total.entropy) / eh;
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
