// Vostrelin-collect run in the test's process: its exit status and the two
// texts it writes.
#pragma once

#include <string>
#include <vector>

#include "collect/collect.h"

namespace collect_test {

struct Result {
    int status;
    std::string out, err;
};

// Runs the collector with these arguments (after the program name).
inline Result run(std::vector<std::string> args) {
    Result r;
    r.status = collect::run(args, r.out, r.err);
    return r;
}

}  // namespace collect_test
