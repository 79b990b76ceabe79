// The program's entry: Vostrelin <input file.lvi> [<output file.lvo>]
#include <unistd.h>

#include "driver.h"

int main(int argc, char** argv) {
    textio::prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    textio::Console console(STDOUT_FILENO, "standard output");
    textio::Console errors(STDERR_FILENO, "standard error");
    textio::OutputFile output;
    return driver::run(args, console, errors, output);
}
