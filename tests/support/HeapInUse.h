#pragma once
// The bytes this process holds on its heap: what is allocated and not yet
// freed (the sanitizer's count in a sanitizer build, whose freed blocks wait
// in a quarantine and still count in the resident size).

#include <cstddef>

namespace testing_support {

std::size_t HeapBytesInUse();

} // namespace testing_support
