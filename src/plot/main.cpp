// Vostrelin-plot: draws a diagram file as an SVG energy profile.
#include <iostream>

#include "plot.h"

int main(int argc, char** argv) {
    textio::prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    textio::OutputFile picture;
    return plot::run(args, std::cout, std::cerr, picture);
}
