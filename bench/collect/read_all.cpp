// Reads every file named on the command line with the collector's reader,
// in one process, as ccread_all.py does with cclib, and prints the seconds
// the reads took, how many files gave a reading and how many were refused.
#include <chrono>
#include <cstdio>

#include "collect/collect.h"

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    int read = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        try {
            collect::read_output_file(argv[i]);
            ++read;
        } catch (const collect::ReadFailure&) {
            ++failed;
        }
    }
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %d %d\n", seconds.count(), read, failed);
}
