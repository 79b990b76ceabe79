// An input file whose n-th read(2) fails with a chosen error: the seam
// through which tests make the disk fail while a description is read.
#pragma once

#include <cerrno>

#include "textio/textio.h"

class FailingInput : public textio::InputFile {
public:
    FailingInput(int fail_at, int err) : fail_at_(fail_at), err_(err) {}
    int reads = 0;  // the reads attempted so far

protected:
    long raw_read(char* data, std::size_t size) override {
        if (++reads == fail_at_) {
            errno = err_;
            return -1;
        }
        return InputFile::raw_read(data, size);
    }

private:
    int fail_at_, err_;
};
