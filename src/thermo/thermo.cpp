// The formulas of the ideal-gas, rigid-rotor, harmonic-oscillator model and
// of the quasi-harmonic treatments; every term per mole in SI units until
// compute() turns the sums into hartree.
#include "thermo/thermo.h"

#include <algorithm>
#include <cmath>

namespace thermo {

namespace {

// Number density of the standard state (1/m^3).
double number_density(const Model& model) {
    // Concentration (mol/L) times 1000 gives mol/m^3, and times Avogadro's number gives molecules
    // per m^3: 1 mol/L becomes about 6.02e26. With concentration 0, the ideal gas at the model's
    // pressure is used instead: 101325 Pa at 298.15 K gives about 2.46e25.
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
    // 2 pi m k T / h^2 raised to the power 3/2 is molecules per m^3 of thermal volume. Dividing by
    // the number density gives the translational partition function, and then the entropy is R(ln
    // q + 5/2).
    double lambda = 2.0 * PI * mass * k.boltzmann * t / (k.planck * k.planck);
    double q = std::pow(lambda, 1.5) / number_density(model);
    return {1.5 * r * t, r * (std::log(q) + 2.5)};
}

Term rotation(const Molecule& m, const Model& model) {
    const Constants& k = model.constants;
    double t = model.temperature, r = k.gas_constant;
    double sigma = m.symmetry;
    // An atom has no rotational constants and gets a zero term.
    if (m.rotational.empty()) return {};
    if (m.rotational.size() == 1) {
        // Linear rotor: q = T / (sigma theta).
        double q = t / (sigma * rotational_temperature(m.rotational[0], k));
        return {r * t, r * (std::log(q) + 1.0)};
    }
    // Any other count of constants reaches this branch; molecule_problem rejects a count of two.
    double product = 1.0;
    for (double b : m.rotational) product *= rotational_temperature(b, k);
    double q = std::sqrt(PI) / sigma * std::pow(t, 1.5) / std::sqrt(product);
    return {1.5 * r * t, r * (std::log(q) + 1.5)};
}

Term oscillator(double nu, double t, const Constants& k) {
    double r = k.gas_constant;
    // theta is the mode's vibrational temperature. expm1 and log1p keep precision when x = theta /
    // T is small, as it is for low modes. The energy term contains the zero-point part R theta /
    // 2.
    double theta = k.planck * k.light_cm * nu / k.boltzmann;
    double x = theta / t;
    double em1 = std::expm1(x);
    return {r * theta * (0.5 + 1.0 / em1), r * (x / em1 - std::log1p(-std::exp(-x)))};
}

double free_rotor_entropy(double nu, double t, double bound, const Constants& k) {
    // mu is the moment of inertia (kg m^2) of a rotor whose rotational constant equals nu. For nu
    // = 100 cm-1 it is about 2.8e-48, far below the default bound of 1e-44. The reduced
    // combination mu bound / (mu + bound) never exceeds the bound, so the moment stays capped.
    double mu = k.planck / (8.0 * PI * PI * k.light_cm * nu);
    double reduced = mu * bound / (mu + bound);
    return k.gas_constant *
           (0.5 + std::log(std::sqrt(8.0 * PI * PI * PI * reduced * k.boltzmann * t / (k.planck * k.planck))));
}

double weight(double nu, double cutoff) {
    // At nu = cutoff the weight is 1/2. At twice the cutoff it is 16/17 (about 0.94), and at half
    // the cutoff it is 1/17.
    double r = cutoff / nu;
    return 1.0 / (1.0 + r * r * r * r);
}

Term vibration(const Molecule& m, const Model& model, double& zpe) {
    const Constants& k = model.constants;
    double t = model.temperature, r = k.gas_constant;
    Term sum;
    zpe = 0.0;
    for (double raw : m.frequencies) {
        // The scale factor is applied before every use of the frequency, the zero-point energy
        // included.
        double nu = raw * model.scale;
        Term ho = oscillator(nu, t, k);
        double w = weight(nu, model.cutoff);
        // This is the zero-point energy N_A h c nu / 2, accumulated for every mode whatever the
        // treatment.
        zpe += 0.5 * r * k.planck * k.light_cm * nu / k.boltzmann;
        // Head-Gordon's treatment moves low modes toward a free rotor's RT/2 by Grimme's weight.
        // The Rrho treatment keeps the full oscillator energy, which includes its zero-point part.
        sum.energy += model.enthalpy == Enthalpy::HeadGordon ? w * ho.energy + (1.0 - w) * 0.5 * r * t : ho.energy;
        switch (model.entropy) {
        case Entropy::Rrho:
            sum.entropy += ho.entropy;
            break;
        case Entropy::Grimme:
            sum.entropy += w * ho.entropy + (1.0 - w) * free_rotor_entropy(nu, t, model.free_rotor_moment, k);
            break;
        case Entropy::Truhlar:
            // Truhlar's treatment changes only the entropy; the energy of a raised mode still
            // follows the enthalpy treatment above.
            sum.entropy += nu < model.cutoff ? oscillator(model.cutoff, t, k).entropy : ho.entropy;
            break;
        }
    }
    return sum;
}

Term electronic(const Molecule& m, const Model& model) {
    if (!model.electronic_entropy) return {};
    // A singlet gives 0, and a triplet gives R ln 3, about 9.13 J/(mol K).
    return {0.0, model.constants.gas_constant * std::log(static_cast<double>(m.multiplicity))};
}

Result compute(const Molecule& m, const Model& model) {
    double zpe = 0.0;
    // vibration() sets zpe while the array is being built.
    Term parts[] = {translation(m, model), rotation(m, model), vibration(m, model, zpe), electronic(m, model)};
    Term total;
    for (const Term& p : parts) total.energy += p.energy, total.entropy += p.entropy;
    double t = model.temperature, eh = model.constants.hartree_molar;
    // For an ideal gas H = U + pV, and pV = RT per mole.
    double enthalpy = total.energy + model.constants.gas_constant * t;
    Result r;
    // Dividing J/mol by hartree_molar gives hartree per molecule. r.energy already contains the
    // ZPE through the oscillator energies. The entropy stays in J/(mol K).
    r.zpe = zpe / eh;
    r.energy = total.energy / eh;
    r.enthalpy = enthalpy / eh;
    r.gibbs = (enthalpy - t * total.entropy) / eh;
    r.entropy = total.entropy;
    return r;
}

std::array<double, 3> symmetric_eigenvalues(std::array<std::array<double, 3>, 3> a) {
    // The lower triangle is copied from the upper one, so whatever the caller put below the
    // diagonal is ignored.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < i; ++j) a[i][j] = a[j][i];
    // Each rotation zeroes one off-diagonal pair; a sweep over the three
    // pairs converges quadratically, a few sweeps reach rounding.
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        double diagonal = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        // The loop stops when the squared off-diagonal sum falls below 1e-30 of the squared
        // diagonal. The check off == 0 also ends it for an all-zero matrix, and 50 sweeps is the
        // cap.
        if (off <= 1e-30 * diagonal || off == 0.0) break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // t is the smaller root of t^2 + 2 theta t - 1 = 0, so |t| <= 1 and the rotation
                // angle is at most pi/4. c and s are its cosine and sine.
                double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 3; ++k) {  // columns p and q
                    double kp = a[k][p], kq = a[k][q];
                    a[k][p] = c * kp - s * kq;
                    a[k][q] = s * kp + c * kq;
                }
                for (int k = 0; k < 3; ++k) {  // rows p and q
                    double pk = a[p][k], qk = a[q][k];
                    a[p][k] = c * pk - s * qk;
                    a[q][k] = s * pk + c * qk;
                }
                // The pair is set to exactly zero, dropping the rounding left by the two updates.
                a[p][q] = a[q][p] = 0.0;
            }
        }
    }
    std::array<double, 3> e{a[0][0], a[1][1], a[2][2]};
    // The diagonal comes out in no particular order, so it is sorted ascending for the callers.
    std::sort(e.begin(), e.end());
    return e;
}

std::array<double, 3> principal_moments(const std::vector<MassPoint>& atoms) {
    double total = 0.0, cx = 0.0, cy = 0.0, cz = 0.0;
    for (const MassPoint& a : atoms) {
        total += a.mass;
        cx += a.mass * a.x, cy += a.mass * a.y, cz += a.mass * a.z;
    }
    // With no atoms, or no positive total mass, all three moments are zero, which rotor_constants
    // reads as an atom.
    if (total <= 0.0) return {};
    cx /= total, cy /= total, cz /= total;
    // Only the diagonal and upper triangle are filled, which is all symmetric_eigenvalues reads.
    std::array<std::array<double, 3>, 3> inertia{};
    for (const MassPoint& a : atoms) {
        double x = a.x - cx, y = a.y - cy, z = a.z - cz;
        inertia[0][0] += a.mass * (y * y + z * z);
        inertia[1][1] += a.mass * (x * x + z * z);
        inertia[2][2] += a.mass * (x * x + y * y);
        inertia[0][1] -= a.mass * x * y;
        inertia[0][2] -= a.mass * x * z;
        inertia[1][2] -= a.mass * y * z;
    }
    std::array<double, 3> moments = symmetric_eigenvalues(inertia);
    // Rounding can leave the zero moment of a linear molecule a hair below zero.
    for (double& m : moments) m = std::max(m, 0.0);
    return moments;
}

double rotational_constant(double moment, const Constants& k) {
    // 1 Angstrom^2 is 1e-20 m^2. A moment of 1 u A^2 is 1.66e-47 kg m^2, which gives B = h / (8
    // pi^2 c I), about 16.9 cm-1.
    double kg_m2 = moment * k.atomic_mass * 1e-20;
    return k.planck / (8.0 * PI * PI * k.light_cm * kg_m2);
}

std::vector<double> rotor_constants(const std::array<double, 3>& moments, const Constants& k) {
    // The moments are ascending and non-negative, so a zero largest moment means all three are
    // zero: an atom.
    if (moments[2] <= 0.0) return {};
    // The two larger moments of a linear molecule should be equal; averaging them absorbs
    // rounding. For example, {0, 10, 10} gives one constant from 10.
    if (moments[0] <= LINEAR_MOMENT * moments[2]) return {rotational_constant(0.5 * (moments[1] + moments[2]), k)};
    // The largest moment gives the smallest constant, so the constants come out ascending.
    return {rotational_constant(moments[2], k), rotational_constant(moments[1], k), rotational_constant(moments[0], k)};
}

std::string model_problem(const Model& model) {
    // Written so that NaN fails every test.
    if (!(model.temperature > 0.0 && std::isfinite(model.temperature))) return "the temperature must be above 0 K";
    if (!(model.concentration >= 0.0 && std::isfinite(model.concentration)))
        return "the concentration must be above 0 mol/L";
    if (!(model.pressure > 0.0 && std::isfinite(model.pressure))) return "the pressure must be above 0 Pa";
    if (!(model.cutoff > 0.0 && std::isfinite(model.cutoff))) return "the cut-off must be above 0 cm-1";
    // The upper bound of 2 also rejects infinity here, and the negated form rejects NaN.
    if (!(model.scale > 0.0 && model.scale <= 2.0)) return "the scale factor must be above 0 and at most 2";
    if (!(model.free_rotor_moment > 0.0 && std::isfinite(model.free_rotor_moment)))
        return "the free rotor's moment bound must be above 0";
    return {};
}

std::string molecule_problem(const Molecule& m) {
    if (!(m.mass > 0.0 && std::isfinite(m.mass))) return "no molecular mass";
    // Zero, one or three constants are accepted: an atom, a linear molecule, or any other
    // molecule.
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
