// Micro-benchmarks: the free-form reader against strtod and from_chars, the
// fixed-point field against snprintf, parse-and-evaluate of energy
// expressions against muparserx (complex-valued too), and energy and mass
// of those expressions by the engine twice and in one pass. Every call
// starts from the text.
#include <benchmark/benchmark.h>
#include <muparserx/mpParser.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "evaluate/evaluate.h"
#include "textio/textio.h"

namespace {

// All three number readers get the same six texts, some in plain decimal form and one with an
// exponent, so their timings compare like for like.
const char* const NUMBERS[] = {"-76.408912", "1.5E-3", "18.015", "-116.213384", "2625.3035184", "0.25"};

void BM_READREAL(benchmark::State& state) {
    double x = 0;
    for (auto _ : state)
        for (const char* s : NUMBERS) {
            // Both the returned status and x pass through DoNotOptimize, so neither the call nor
            // the value it writes can be dropped.
            benchmark::DoNotOptimize(textio::READREAL(s, x));
            benchmark::DoNotOptimize(x);
        }
}
BENCHMARK(BM_READREAL);

void BM_strtod(benchmark::State& state) {
    for (auto _ : state)
        for (const char* s : NUMBERS) benchmark::DoNotOptimize(std::strtod(s, nullptr));
}
BENCHMARK(BM_strtod);

void BM_from_chars(benchmark::State& state) {
    double x = 0;
    for (auto _ : state)
        for (std::string_view s : NUMBERS) {
            // The result of from_chars is ignored and only x is kept live; on a failed read x
            // keeps its previous value.
            std::from_chars(s.data(), s.data() + s.size(), x);
            benchmark::DoNotOptimize(x);
        }
}
BENCHMARK(BM_from_chars);

// With width 10 and one decimal, these need fields of different lengths: -200655.5 fills 9
// characters, while 0.04 becomes 0.0.
const double VALUES[] = {-1312.65, 23.2494, 0.04, -200655.5, 9.95, 123456.789};

void BM_put_fixed(benchmark::State& state) {
    std::string out;
    for (auto _ : state)
        for (double v : VALUES) {
            // The same string object serves every call, and it is emptied first so each field
            // starts from an empty string.
            out.clear();
            textio::put_fixed(out, v, 10, 1);
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_put_fixed);

void BM_snprintf(benchmark::State& state) {
    char buf[64];
    for (auto _ : state)
        for (double v : VALUES) {
            // The format "%10.1f" gives the same width and decimals as the put_fixed call it is
            // timed against.
            std::snprintf(buf, sizeof buf, "%10.1f", v);
            benchmark::DoNotOptimize(buf);
        }
}
BENCHMARK(BM_snprintf);

const char* const EXPRESSIONS[] = {"ETS-EA-EB", "2*EH2O-EO2-2*EH2", "EA+EB", "RC"};

void BM_EVALEXPR_DR(benchmark::State& state) {
    textio::Console console(-1, "bench");
    evaluate::Evaluator ev(console);
    const char* names[] = {"ETS", "EA", "EB", "EH2O", "EO2", "EH2", "RC"};
    double v = -1.0;
    // v starts at -1.0 and drops by 10.5 before each definition, so ETS gets -11.5, EA -22.0, and
    // so on down to RC at -74.5.
    for (const char* n : names) ev.VALDEF_DR(n, v -= 10.5);
    double x;
    for (auto _ : state)
        for (const char* e : EXPRESSIONS) {
            // The expression text is parsed again on every call, and the returned status is not
            // checked.
            ev.EVALEXPR_DR(e, x);
            benchmark::DoNotOptimize(x);
        }
}
BENCHMARK(BM_EVALEXPR_DR);

// Energy and mass of the same expressions, as the converter evaluates them:
// the engine twice with the banks switched, and the one-pass evaluation.
struct Banks {
    textio::Console console{-1, "bench"};
    evaluate::Evaluator ev{console};
    double values[7] = {-76.4, -40.5, -0.5, -76.3, -150.2, -1.1, -2.2};
    double masses[7] = {18.0, 16.0, 1.0, 18.0, 32.0, 2.0, 3.0};
    Banks() {
        const char* names[] = {"ETS", "EA", "EB", "EH2O", "EO2", "EH2", "RC"};
        for (int i = 0; i < 7; ++i) {
            ev.VALDEF_DR(names[i], values[i]);
            // Each name's entry is linked to index i, the position of its number in values and
            // masses.
            ev.link_entry(ev.entry_of(names[i]), i);
        }
    }
};

void BM_engine_twice(benchmark::State& state) {
    Banks b;
    double x, y;
    for (auto _ : state)
        for (const char* e : EXPRESSIONS) {
            // The bank is switched before each evaluation, so x reads energies and y reads masses,
            // and every expression is evaluated twice.
            b.ev.set_bank(b.values);
            b.ev.EVALEXPR_DR(e, x);
            b.ev.set_bank(b.masses);
            b.ev.EVALEXPR_DR(e, y);
            benchmark::DoNotOptimize(x + y);
        }
}
BENCHMARK(BM_engine_twice);

void BM_evaluate_pair(benchmark::State& state) {
    Banks b;
    // One program object is passed to every evaluate_pair call in the loop, so whatever it holds
    // carries over from call to call.
    evaluate::Program program;
    double x, y;
    for (auto _ : state)
        for (const char* e : EXPRESSIONS) {
            b.ev.evaluate_pair(e, program, b.values, b.masses, x, y);
            benchmark::DoNotOptimize(x + y);
        }
}
BENCHMARK(BM_evaluate_pair);

void BM_muparserx(benchmark::State& state) {
    // The pckALL_COMPLEX package makes muparserx work with complex values.
    mup::ParserX p(mup::pckALL_COMPLEX);
    const char* names[] = {"ETS", "EA", "EB", "EH2O", "EO2", "EH2", "RC"};
    mup::Value values[7];
    double v = -1.0;
    for (int i = 0; i < 7; ++i) {
        // These are the same numbers as in BM_EVALEXPR_DR, each with a zero imaginary part.
        values[i] = mup::Value(mup::cmplx_type(v -= 10.5, 0.0));
        p.DefineVar(names[i], mup::Variable(&values[i]));
    }
    for (auto _ : state)
        for (const char* e : EXPRESSIONS) {
            // The expression is set again before each Eval, so muparserx also starts from the text
            // every time.
            p.SetExpr(e);
            benchmark::DoNotOptimize(p.Eval().GetFloat());
        }
}
BENCHMARK(BM_muparserx);

}  // namespace

// BENCHMARK_MAIN supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
