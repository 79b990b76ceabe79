// Fuzz target: the whole conversion of an arbitrary description. Every input
// gets a fresh converter (fresh conversion state and parameter table).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/driver.h"

namespace {

// Takes records and checks the one promise every record keeps: it holds no
// line feed.
struct Sink : textio::RecordSink {
    void PUTRECORD(std::string_view chars) override {
        if (chars.find('\n') != std::string_view::npos) __builtin_trap();
    }
};

const std::string& scratch_file() {
    static const std::string name = "/dev/shm/vostrelin-fuzz-" + std::to_string(::getpid()) + ".lvi";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(scratch_file().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    textio::InputFile in;
    Sink out, console;
    try {
        in.OPENTEXT(scratch_file());
        driver::Converter converter(in, out, console);
        converter.convert();
    } catch (const textio::FileError& e) {
        // Only a read past an end-of-file mark may end a conversion.
        if (e.status() != 24) __builtin_trap();
    }
    return 0;
}
