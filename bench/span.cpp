// The energetic span model on long cycles: the prefix-sum analysis against
// the plain double sum over TS-intermediate pairs it replaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "span/span.h"

namespace {

// A cycle of n states alternating intermediate and TS, energies within
// +-20 kcal/mol, exergonic.
span::Cycle long_cycle(std::size_t n) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> low(-20, 0), high(0, 20);
    span::Cycle c;
    c.reaction_energy = -10;
    for (std::size_t k = 0; k < n; ++k) {
        bool ts = k % 2 == 1;
        c.states.push_back({"S", ts ? span::Kind::TransitionState : span::Kind::Intermediate, ts ? high(random) : low(random)});
    }
    return c;
}

void BM_SpanAnalyse(benchmark::State& state) {
    span::Cycle c = long_cycle(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(span::analyse(c));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SpanAnalyse)->RangeMultiplier(10)->Range(100, 1000000)->Complexity(benchmark::oN);

// The sum as the formula writes it: every pair, O(n^2).
void BM_SpanDoubleSum(benchmark::State& state) {
    span::Cycle c = long_cycle(static_cast<std::size_t>(state.range(0)));
    const double beta = 4184.0 / (span::GAS_CONSTANT * c.temperature);
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < c.states.size(); ++i) {
            if (c.states[i].kind != span::Kind::TransitionState) continue;
            for (std::size_t j = 0; j < c.states.size(); ++j) {
                if (c.states[j].kind != span::Kind::Intermediate) continue;
                double d = i > j ? c.reaction_energy : 0.0;
                sum += std::exp(beta * (c.states[i].energy - c.states[j].energy - d));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SpanDoubleSum)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
