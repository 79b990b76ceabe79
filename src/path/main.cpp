// Vostrelin-path: the path of an IRC or a relaxed scan, its table, picture
// and end structures, and whether it connects the given minima.
#include "path/path.h"
#include "textio/textio.h"

int main(int argc, char** argv) { return textio::text_program_main("Vostrelin-path", argc, argv, path::run); }
