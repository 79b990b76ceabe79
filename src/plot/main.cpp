// Vostrelin-plot: draws a diagram file as an SVG energy profile.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <sstream>

#include "plot.h"

int main(int argc, char** argv) {
    textio::prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    textio::OutputFile picture;
    std::ostringstream out;  // the usage and version texts
    int status = plot::run(args, out, std::cerr, picture);
    // A text that cannot be written is a write error, as for a picture.
    std::string text = out.str();
    if (int e = textio::write_all(STDOUT_FILENO, text.data(), text.size())) {
        std::cerr << "Vostrelin-plot: Error: error during a write: standard output (" << std::strerror(e) << ")\n";
        if (status == 0) status = static_cast<int>(textio::Failure::WriteError);
    }
    return status;
}
