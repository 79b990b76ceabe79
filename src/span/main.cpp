// Vostrelin-span: the energetic span model of a catalytic cycle.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <sstream>

#include "span/program.h"

int main(int argc, char** argv) {
    textio::prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    textio::OutputFile table;
    std::ostringstream out;  // the results, the usage and version texts
    int status = span::run(args, out, std::cerr, table);
    // Results that cannot be written are a write error, as for a table.
    std::string text = out.str();
    if (int e = textio::write_all(STDOUT_FILENO, text.data(), text.size())) {
        std::cerr << "Vostrelin-span: Error: error during a write: standard output (" << std::strerror(e) << ")\n";
        if (status == 0) status = static_cast<int>(textio::Failure::WriteError);
    }
    return status;
}
