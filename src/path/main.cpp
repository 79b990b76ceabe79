// Vostrelin-path: the path of an IRC or a relaxed scan, its table, picture
// and end structures, and whether it connects the given minima.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "path/path.h"
#include "textio/textio.h"

int main(int argc, char** argv) {
    textio::prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    int status = path::run(args, out, err);
    if (int e = textio::write_all(STDOUT_FILENO, out.data(), out.size())) {
        err += "Vostrelin-path: standard output: write failed: ";
        err += std::strerror(e);
        err += "\n";
        status = 1;
    }
    textio::write_all(STDERR_FILENO, err.data(), err.size());
    return status;
}
