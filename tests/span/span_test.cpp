// The energetic span model against numbers derived by hand from its
// formulas, against a steady state of first-order steps solved as a linear
// system, against the plain double sum, and where exp() would overflow,
// underflow or cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "span/span.h"

namespace {

using span::Kind;
constexpr Kind I = Kind::Intermediate;
constexpr Kind TS = Kind::TransitionState;

// 1/RT in mol/kcal at 298.15 K.
const double BETA = 4184.0 / (1.380649e-23 * 6.02214076e23 * 298.15);
// k_B T / h at 298.15 K, in 1/s.
const double PREFACTOR = 1.380649e-23 * 298.15 / 6.62607015e-34;

span::Cycle cycle(std::vector<span::State> states, double reaction_energy) {
    span::Cycle c;
    c.states = std::move(states);
    c.reaction_energy = reaction_energy;
    return c;
}

// A cycle with, for each TS-intermediate pair, the exponent (in kcal/mol)
// of its term of the sum, written out by hand: T - I when the TS comes
// after the intermediate, T - I + dG_r when it comes before.
struct HandCase {
    std::string name;
    span::Cycle cycle;
    std::vector<std::vector<double>> pair_spans;  // [TS number][intermediate number]
    std::size_t tdts, tdi;
    bool before;
    double span;
};

std::vector<HandCase> hand_cases() {
    return {
        // The TDTS after the TDI, the highest TS over the lowest intermediate before it.
        {"tdts_after_tdi",
         cycle({{"I0", I, 0}, {"TS1", TS, 20}, {"I1", I, 5}, {"TS2", TS, 15}}, -10),
         {{20 - 0, 20 - 5 - 10}, {15 - 0, 15 - 5}},
         1, 0, false, 20},
        // The TDI after the TDTS: its span takes the reaction energy.
        {"tdts_before_tdi",
         cycle({{"I0", I, 0}, {"TS1", TS, 25}, {"I1", I, -25}, {"TS2", TS, -2}}, -20),
         {{25 - 0, 25 + 25 - 20}, {-2 - 0, -2 + 25}},
         1, 2, true, 30},
        // Three pairs of one span: two TSs and two intermediates share the control.
        {"shared_control",
         cycle({{"I0", I, 0}, {"TS1", TS, 20}, {"I1", I, -10}, {"TS2", TS, 10}}, -10),
         {{20 - 0, 20 + 10 - 10}, {10 - 0, 10 + 10}},
         1, 2, true, 20},
    };
}

TEST(SpanModel, HandDerivedCycles) {
    for (const HandCase& h : hand_cases()) {
        SCOPED_TRACE(h.name);
        std::vector<std::size_t> ts, in;
        for (std::size_t k = 0; k < h.cycle.states.size(); ++k)
            (h.cycle.states[k].kind == TS ? ts : in).push_back(k);
        double sum = 0;
        std::vector<double> control(h.cycle.states.size(), 0.0);
        for (std::size_t a = 0; a < ts.size(); ++a)
            for (std::size_t b = 0; b < in.size(); ++b) {
                double term = std::exp(BETA * h.pair_spans[a][b]);
                sum += term;
                control[ts[a]] += term;
                control[in[b]] += term;
            }
        span::Result r = span::analyse(h.cycle);
        EXPECT_EQ(r.tdts, h.tdts);
        EXPECT_EQ(r.tdi, h.tdi);
        EXPECT_EQ(r.tdts_before_tdi, h.before);
        EXPECT_NEAR(r.span, h.span, 1e-12);
        ASSERT_TRUE(r.tof_positive);
        double tof = PREFACTOR * (1 - std::exp(BETA * h.cycle.reaction_energy)) / sum;
        EXPECT_NEAR(std::exp(r.log_tof) / tof, 1.0, 1e-12);
        EXPECT_NEAR(std::exp(r.log_span_tof) / (PREFACTOR * std::exp(-BETA * h.span)), 1.0, 1e-12);
        for (std::size_t k = 0; k < control.size(); ++k) EXPECT_NEAR(r.control[k], control[k] / sum, 1e-12) << k;
    }
}

TEST(SpanModel, SharedControlLeavesTheSpanApproximationSeveralTimesTooHigh) {
    span::Result r = span::analyse(hand_cases()[2].cycle);
    EXPECT_NEAR(r.control[1], 2.0 / 3, 1e-6);  // TS1: two of the three leading terms
    EXPECT_NEAR(r.control[3], 1.0 / 3, 1e-6);
    EXPECT_NEAR(r.control[0], 1.0 / 3, 1e-6);
    EXPECT_NEAR(r.control[2], 2.0 / 3, 1e-6);
    EXPECT_NEAR(std::exp(r.log_span_tof - r.log_tof), 3.0, 1e-4);
}

// The cycle I_0 T_0 I_1 T_1 ... as first-order steps with Eyring rate
// constants, I_m being I_0 of the next turnover (dG_r lower): the
// steady-state populations solved as a linear system (Gauss-Jordan with
// partial pivoting, in long double), the TOF the net flux of the step
// least near equilibrium (the one whose difference cancels least).
double steady_state_tof(const std::vector<double>& inter, const std::vector<double>& trans, double reaction_energy) {
    using real = long double;
    const std::size_t m = inter.size();
    auto next = [&](std::size_t k) { return k + 1 < m ? inter[k + 1] : inter[0] + reaction_energy; };
    std::vector<real> kf(m), kb(m);
    for (std::size_t k = 0; k < m; ++k) {
        kf[k] = PREFACTOR * std::exp(-static_cast<real>(BETA) * (trans[k] - inter[k]));
        kb[k] = PREFACTOR * std::exp(-static_cast<real>(BETA) * (trans[k] - next(k)));
    }
    // Rows: d x_k / dt = 0 for k = 1..m-1, and sum x = 1.
    std::vector<std::vector<real>> a(m, std::vector<real>(m + 1, 0.0));
    for (std::size_t k = 1; k < m; ++k) {
        std::size_t prev = k - 1, after = (k + 1) % m;
        a[k][prev] += kf[prev];
        a[k][k] -= kb[prev] + kf[k];
        a[k][after] += kb[k];
    }
    for (std::size_t k = 0; k < m; ++k) a[0][k] = 1.0;
    a[0][m] = 1.0;
    for (std::size_t c = 0; c < m; ++c) {
        std::size_t p = c;
        for (std::size_t r = c + 1; r < m; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (std::size_t r = 0; r < m; ++r) {
            if (r == c) continue;
            real f = a[r][c] / a[c][c];
            for (std::size_t k = c; k <= m; ++k) a[r][k] -= f * a[c][k];
        }
    }
    std::vector<real> x(m);
    for (std::size_t k = 0; k < m; ++k) x[k] = a[k][m] / a[k][k];
    auto back = [&](std::size_t k) { return kb[k] * x[(k + 1) % m] / (kf[k] * x[k]); };
    std::size_t best = 0;
    for (std::size_t k = 0; k < m; ++k)
        if (back(k) < back(best)) best = k;
    // x_m is x_0 of the next turnover.
    return static_cast<double>(kf[best] * x[best] - kb[best] * x[(best + 1) % m]);
}

TEST(SpanModel, AgreesWithTheSteadyStateOfEyringSteps) {
    struct Case {
        std::vector<double> inter, trans;
        double reaction_energy;
    };
    std::vector<Case> cases = {
        {{0, 5}, {20, 15}, -10},
        {{0, -25}, {25, -2}, -20},
        {{0, -10}, {20, 10}, -10},
        {{0, -3, 2, -8}, {12, 9, 14, 4}, -6},
        {{0}, {18}, -4},
    };
    std::mt19937 random(29);
    std::uniform_real_distribution<double> low(-12, 4), high(5, 22), reaction(-15, -0.5);
    for (int n = 0; n < 20; ++n) {
        Case c;
        std::size_t m = 2 + n % 5;
        for (std::size_t k = 0; k < m; ++k) {
            c.inter.push_back(k == 0 ? 0.0 : low(random));
            c.trans.push_back(high(random));
        }
        c.reaction_energy = reaction(random);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        std::vector<span::State> states;
        for (std::size_t k = 0; k < c.inter.size(); ++k) {
            states.push_back({"I" + std::to_string(k), I, c.inter[k]});
            states.push_back({"T" + std::to_string(k), TS, c.trans[k]});
        }
        span::Result r = span::analyse(cycle(states, c.reaction_energy));
        double expected = steady_state_tof(c.inter, c.trans, c.reaction_energy);
        EXPECT_NEAR(std::exp(r.log_tof) / expected, 1.0, 1e-8) << "states " << states.size();
    }
}

// The double sum over all pairs as written, for cycles small enough.
TEST(SpanModel, PrefixSumsGiveThePlainDoubleSum) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> energy(-15, 15), reaction(-10, 10);
    for (int n = 0; n < 50; ++n) {
        span::Cycle c;
        std::size_t size = 2 + n % 9;
        for (std::size_t k = 0; k < size; ++k) c.states.push_back({"S", random() % 2 ? TS : I, energy(random)});
        c.states[0].kind = I;
        c.states[1].kind = TS;
        c.reaction_energy = reaction(random);
        double sum = 0;
        std::vector<double> part(size, 0.0);
        for (std::size_t i = 0; i < size; ++i)
            for (std::size_t j = 0; j < size; ++j) {
                if (c.states[i].kind != TS || c.states[j].kind != I) continue;
                double d = i > j ? c.reaction_energy : 0.0;
                double term = std::exp(BETA * (c.states[i].energy - c.states[j].energy - d));
                sum += term;
                part[i] += term;
                part[j] += term;
            }
        span::Result r = span::analyse(c);
        EXPECT_EQ(r.tof_positive, c.reaction_energy < 0);
        if (r.tof_positive) {
            EXPECT_NEAR(std::exp(r.log_tof) / (PREFACTOR * (std::exp(-BETA * c.reaction_energy) - 1) / sum), 1.0, 1e-11);
        }
        for (std::size_t k = 0; k < size; ++k) EXPECT_NEAR(r.control[k], part[k] / sum, 1e-12);
    }
}

// Extremes, against the formulas in long double (whose exponent range
// holds every term here).
TEST(SpanModel, ExactWhereExpWouldOverflowUnderflowOrCancel) {
    struct Case {
        std::string name;
        span::Cycle cycle;
        long double expected_log_tof;
    };
    auto at = [](span::Cycle c, double t, span::Unit u) {
        c.temperature = t;
        c.unit = u;
        return c;
    };
    const long double R = 1.380649e-23L * 6.02214076e23L;
    auto beta = [&](long double t, long double joules) { return joules / (R * t); };
    auto log_prefactor = [](long double t) { return std::log(1.380649e-23L * t / 6.62607015e-34L); };
    long double hartree = 4.3597447222071e-18L * 6.02214076e23L;
    std::vector<Case> cases = {
        // A span of 60 kcal/mol at 200 K: e^-151.
        {"span_60_at_200K", at(cycle({{"I", I, 0}, {"TS", TS, 60}}, -10), 200, span::Unit::Kcal),
         log_prefactor(200) + std::log1p(-std::exp(beta(200, -10 * 4184.0L))) - beta(200, 60 * 4184.0L)},
        // 400 kcal/mol at 100 K: e^-2013, beyond a double.
        {"span_400_at_100K", at(cycle({{"I", I, 0}, {"TS", TS, 400}}, -10), 100, span::Unit::Kcal),
         log_prefactor(100) + std::log1p(-std::exp(beta(100, -10 * 4184.0L))) - beta(100, 400 * 4184.0L)},
        // dG_r of -100 kcal/mol: e^(-dG_r/RT) = e^169 dominates the numerator.
        {"reaction_minus_100", at(cycle({{"I", I, 0}, {"TS", TS, 15}}, -100), 298.15, span::Unit::Kcal),
         log_prefactor(298.15L) - beta(298.15L, 15 * 4184.0L)},
        // dG_r of -1e-9 kcal/mol: e^(-dG_r/RT) - 1 cancels to nothing in doubles.
        {"reaction_minus_1e-9", at(cycle({{"I", I, 0}, {"TS", TS, 15}}, -1e-9), 298.15, span::Unit::Kcal),
         log_prefactor(298.15L) + std::log(-std::expm1(beta(298.15L, -1e-9L * 4184))) - beta(298.15L, 15 * 4184.0L)},
        // Absolute energies in hartree: e^(E/RT) far beyond a double's range.
        {"absolute_hartree", at(cycle({{"I", I, -2000.0}, {"TS", TS, -1999.97}}, -0.01), 298.15, span::Unit::Hartree),
         log_prefactor(298.15L) + std::log1p(-std::exp(beta(298.15L, -0.01L * hartree))) -
             beta(298.15L, (-1999.97L - -2000.0L) * hartree)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        span::Result r = span::analyse(c.cycle);
        ASSERT_TRUE(r.tof_positive);
        ASSERT_TRUE(std::isfinite(r.log_tof));
        // Relative error of the TOF itself.
        EXPECT_NEAR(r.log_tof, static_cast<double>(c.expected_log_tof), 1e-9);
        EXPECT_EQ(r.control[1], 1.0);
    }
    // -1e-9 kcal/mol: the TOF in proportion to the reaction energy.
    span::Result small = span::analyse(cycle({{"I", I, 0}, {"TS", TS, 15}}, -1e-9));
    span::Result smaller = span::analyse(cycle({{"I", I, 0}, {"TS", TS, 15}}, -1e-12));
    EXPECT_NEAR(std::exp(small.log_tof - smaller.log_tof), 1000.0, 1e-6);
}

TEST(SpanModel, NoPositiveTofForAnEndergonicOrThermoneutralCycle) {
    for (double g : {0.0, 1e-12, 5.0}) {
        span::Result r = span::analyse(cycle({{"I0", I, 0}, {"TS1", TS, 20}, {"I1", I, 8}}, g));
        EXPECT_FALSE(r.tof_positive) << g;
        EXPECT_EQ(r.tdts, 1u);
    }
}

TEST(SpanModel, WrittenNumbers) {
    struct Case {
        double log_value;
        std::string text;
    };
    const Case cases[] = {
        {std::log(6.615e-4), "6.615e-04"},
        {std::log(1.0), "1.000e+00"},
        {std::log(4.128e12), "4.128e+12"},
        {-1000 * std::log(10.0), "1.000e-1000"},
        {std::log(2.5) - 1200 * std::log(10.0), "2.500e-1200"},
        {std::log(9.99996) - 800 * std::log(10.0), "1.000e-799"},
    };
    for (const Case& c : cases) EXPECT_EQ(span::scientific(c.log_value, 3), c.text);
}

// The decimals a number as written carries, an exponent counted: a
// reaction energy given as 1e-9 is shown as 0.000000001, not 0.0.
TEST(SpanModel, DecimalsOfWrittenNumbers) {
    const std::pair<std::string_view, int> cases[] = {
        {"-27.50", 2}, {"12", 0},      {"0.0", 1},  {"1e-9", 9},   {"-2.5E-3", 4},
        {"1.2345e+02", 2}, {"1.5e3", 0}, {"25e-1", 1}, {"-1.0e0", 1}, {"3.e-2", 2},
    };
    for (const auto& [text, digits] : cases) EXPECT_EQ(span::decimals(text), digits) << text;
}

TEST(SpanModel, RefusesCyclesWithoutASpan) {
    struct Case {
        span::Cycle cycle;
        span::Problem problem;
    };
    span::Cycle cold = cycle({{"I", I, 0}, {"TS", TS, 5}}, -1);
    cold.temperature = 0;
    const Case cases[] = {
        {cycle({{"I0", I, 0}, {"I1", I, 5}}, -1), span::Problem::NoTransitionState},
        {cycle({{"T0", TS, 0}, {"T1", TS, 5}}, -1), span::Problem::NoIntermediate},
        {cycle({{"I0", I, 0}, {"T1", TS, NAN}}, -1), span::Problem::NotFinite},
        {cycle({{"I0", I, 0}, {"T1", TS, 5}}, INFINITY), span::Problem::NotFinite},
        {cold, span::Problem::BadTemperature},
        {cycle({{"I0", I, 0}, {"T1", TS, 1e305}}, -1), span::Problem::TooLarge},
        {cycle({{"I0", I, -1e305}, {"T1", TS, 1e305}}, -1), span::Problem::TooLarge},
        {cycle({{"I0", I, 0}, {"T1", TS, 5}}, -1e305), span::Problem::TooLarge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(span::check(c.cycle), c.problem);
        EXPECT_THROW(span::analyse(c.cycle), std::invalid_argument);
    }
}

TEST(SpanModel, UnitsInJoulesPerMole) {
    EXPECT_EQ(span::joules_per_mole(span::Unit::Kcal), 4184.0);
    EXPECT_EQ(span::joules_per_mole(span::Unit::Kj), 1000.0);
    EXPECT_NEAR(span::joules_per_mole(span::Unit::Ev), 96485.33212, 1e-5);
    EXPECT_NEAR(span::joules_per_mole(span::Unit::Hartree), 2625499.6394, 1e-3);
    // The same cycle in two units gives one TOF.
    span::Cycle kcal = cycle({{"I", I, 0}, {"TS", TS, 20}}, -5);
    span::Cycle kj = cycle({{"I", I, 0}, {"TS", TS, 20 * 4.184}}, -5 * 4.184);
    kj.unit = span::Unit::Kj;
    EXPECT_NEAR(span::analyse(kcal).log_tof, span::analyse(kj).log_tof, 1e-12);
}

}  // namespace
