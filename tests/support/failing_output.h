// An output file whose n-th write(2) fails with a chosen error: the seam
// through which tests make a write fail at the first, a middle or the last
// record.
#pragma once

#include <cerrno>

#include "textio/textio.h"

class FailingOutput : public textio::OutputFile {
public:
    FailingOutput(int fail_at, int err) : fail_at_(fail_at), err_(err) {}
    int writes = 0;  // the writes attempted so far

protected:
    long raw_write(int fd, const char* data, std::size_t size) override {
        if (++writes == fail_at_) {
            errno = err_;
            return -1;
        }
        return OutputFile::raw_write(fd, data, size);
    }

private:
    int fail_at_, err_;
};
