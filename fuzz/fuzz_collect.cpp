// Fuzz target: the output-file reader on arbitrary bytes, then every kind
// chosen from what it read, the printed block and the --template skeleton.
// Checks the promises they keep: lines of at most 255 bytes without control
// characters, and values whose text reads back to the value.
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "collect/collect.h"

namespace {

void check_block(const std::string& block) {
    std::size_t start = 0;
    for (std::size_t nl = block.find('\n'); nl != std::string::npos; nl = block.find('\n', start)) {
        if (nl - start > 255) __builtin_trap();
        for (std::size_t i = start; i < nl; ++i)
            if (static_cast<unsigned char>(block[i]) < 0x20) __builtin_trap();
        start = nl + 1;
    }
    if (start != block.size()) __builtin_trap();  // every line ends in LF
}

void check_entry(const collect::Entry& e) {
    if (!e.failure.empty()) return;
    double v = 0.0;
    const std::string& t = e.value.text;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || v != e.value.value) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = ::memfd_create("collect-fuzz", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return 0;
    }
    collect::Reading reading;
    try {
        reading = collect::read_output(fd);
    } catch (const collect::ReadFailure& f) {
        ::close(fd);
        if (f.reason.empty()) __builtin_trap();
        return 0;
    }
    ::close(fd);
    std::vector<collect::Entry> entries;
    for (std::size_t k = 0; k < collect::KIND_COUNT; ++k) {
        for (bool allow : {false, true}) {
            collect::Entry e;
            e.path = "fuzz.out";
            e.name = "K" + std::to_string(entries.size());
            e.kind = static_cast<collect::Kind>(k);
            e.reading = reading;
            collect::choose(e, allow);
            check_entry(e);
            entries.push_back(std::move(e));
        }
    }
    collect::compare_entries(entries);
    check_block(collect::variable_block(entries) + collect::description_skeleton(entries));
    return 0;
}
