// Inside the line files: the temporary files that a terminating signal must
// remove, and the blocking of those signals while a file is put in place.
#pragma once

#include <signal.h>

#include <string>

namespace textio {

// Records a temporary file that the signal handler of prepare_process()
// removes; at most a few are pending at once (the rest are not removed).
void remember_temporary(const std::string& path);
// The file has been renamed into place or removed: no longer pending.
void forget_temporary(const std::string& path);

// Blocks SIGTERM, SIGINT and SIGHUP for its lifetime, so that a signal
// arriving while a file is renamed or copied into place is acted upon after.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t saved_;
};

}  // namespace textio
