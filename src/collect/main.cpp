// Vostrelin-collect: energies and masses from quantum-chemistry output
// files, as the variable block of a diagram description.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "collect/collect.h"
#include "textio/textio.h"

int main(int argc, char** argv) {
    textio::prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    int status = collect::run(args, out, err);
    if (int e = textio::write_all(STDOUT_FILENO, out.data(), out.size())) {
        err += "Vostrelin-collect: standard output: write failed: ";
        err += std::strerror(e);
        err += "\n";
        status = 1;
    }
    textio::write_all(STDERR_FILENO, err.data(), err.size());
    return status;
}
