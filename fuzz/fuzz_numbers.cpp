// Fuzz target: the free-form reader and the number routines on arbitrary
// text. Checks the statuses, that a failure leaves the variable alone, and
// the value of a number the standard conversion reads too.
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string_view>

#include "strings/strings.h"
#include "textio/textio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double x = 777.0;
    int status = textio::READREAL(text, x);
    if (status != 0 && status != -1 && status != 59 && status != 64) __builtin_trap();
    if ((status == -1 || status == 59) && x != 777.0) __builtin_trap();
    if (status == 64 && !std::isinf(x)) __builtin_trap();
    // A whole text in the standard conversion's own form gets its value,
    // bit for bit.
    double standard = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), standard);
    if (status == 0 && res.ec == std::errc() && res.ptr == text.data() + text.size() && !std::isnan(standard) &&
        std::memcmp(&x, &standard, sizeof x) != 0)
        __builtin_trap();

    double y = 777.0;
    status = strings::VALUE_DR(text, y);
    if (status == 3 && y != 777.0) __builtin_trap();

    std::int32_t i = 12345;
    status = strings::VALUE_SI(text, i);
    if (status != 0 && i != 12345) __builtin_trap();
    std::int64_t l = 12345;
    status = strings::VALUE_DI(text, l);
    if (status != 0 && l != 12345) __builtin_trap();
    float f = 1.0f;
    strings::VALUE_SR(text, f);
    return 0;
}
