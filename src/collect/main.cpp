// Vostrelin-collect: energies and masses from quantum-chemistry output
// files, as the variable block of a diagram description.
#include "collect/collect.h"
#include "textio/textio.h"

int main(int argc, char** argv) { return textio::text_program_main("Vostrelin-collect", argc, argv, collect::run); }
