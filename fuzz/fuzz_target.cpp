// One libFuzzer target; CMake builds this file once per check, naming it in KORVANE_FUZZ_CHECK.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::KORVANE_FUZZ_CHECK({reinterpret_cast<const char*>(data), size});
    return 0;
}
