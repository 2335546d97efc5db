#include "tests/support/HeapInUse.h"

#include <malloc.h>

// Present only when the sanitizer's run-time is linked in.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace testing_support {

std::size_t HeapBytesInUse() {
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace testing_support
