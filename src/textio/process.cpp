// The process around the files: standard descriptors that are never reused
// for files, and temporary files that do not outlive a run ended by a signal.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "process.h"
#include "textio.h"

namespace textio {

namespace {

// The temporary files being written, for the signal handler. A signal
// handler can reach nothing but static storage, so this one table is
// process-wide; its entries are changed only while the signals are blocked.
constexpr int PENDING_SLOTS = 4;
struct PendingTemp {
    volatile sig_atomic_t used;
    char path[PATH_MAX];
};
PendingTemp pending[PENDING_SLOTS];

constexpr int CLEANUP_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void remove_pending_and_end(int sig) {
    for (PendingTemp& p : pending)
        if (p.used) ::unlink(p.path);
    // The signal is blocked while its handler runs: raised again with its
    // default action, it ends the process as soon as the handler returns.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void open_on_dev_null(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    int n = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (n >= 0 && n != fd) {
        ::dup2(n, fd);
        ::close(n);
    }
}

}  // namespace

SignalBlock::SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CLEANUP_SIGNALS) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

SignalBlock::~SignalBlock() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void prepare_process() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) open_on_dev_null(fd);
    ::signal(SIGPIPE, SIG_IGN);
    for (int sig : CLEANUP_SIGNALS) {
        struct sigaction old {};
        ::sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // nohup and background jobs
        struct sigaction action {};
        action.sa_handler = remove_pending_and_end;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

void remember_temporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    SignalBlock block;
    for (PendingTemp& p : pending) {
        if (p.used) continue;
        std::memcpy(p.path, path.c_str(), path.size() + 1);
        p.used = 1;
        return;
    }
}

void forget_temporary(const std::string& path) {
    SignalBlock block;
    for (PendingTemp& p : pending)
        if (p.used && path == p.path) p.used = 0;
}

std::string_view version() { return VOSTRELIN_VERSION; }

int text_program_main(std::string_view program, int argc, char** argv,
                      int (*run)(const std::vector<std::string>& args, std::string& out, std::string& err)) {
    prepare_process();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    int status = run(args, out, err);
    if (int e = write_all(STDOUT_FILENO, out.data(), out.size())) {
        err += std::string(program) + ": standard output: write failed: " + std::strerror(e) + "\n";
        status = 1;
    }
    write_all(STDERR_FILENO, err.data(), err.size());
    return status;
}

}  // namespace textio
