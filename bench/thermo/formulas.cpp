// The formulas alone: reads the files once, builds each molecule as
// --recompute does (RRHO, the file's temperature, 1 atm), then times
// thermo::compute over them, many rounds; prints the time per molecule and
// the sum of the Gibbs corrections (so that the loop is not optimised away).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "collect/collect.h"

int main(int argc, char** argv) {
    std::vector<thermo::Molecule> molecules;
    std::vector<thermo::Model> models;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        collect::Entry e;
        e.reading = collect::read_output_file(arg.substr(arg.find('=') + 1));
        thermo::Molecule m;
        collect::MoleculeSources sources;
        std::string why = collect::thermo_molecule(e.reading, false, m, sources);
        if (!why.empty() || !e.reading.temperature) {
            std::fprintf(stderr, "%s: %s\n", argv[i], why.c_str());
            return 1;
        }
        molecules.push_back(m);
        models.push_back(collect::requested_model(collect::Recompute{}, e, e.reading.temperature->value));
    }
    const int rounds = 2000;
    double sum = 0.0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < molecules.size(); ++i) sum += thermo::compute(molecules[i], models[i]).gibbs;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f ns per molecule (sum %.6f)\n", took.count() / (rounds * molecules.size()) * 1e9, sum);
}
