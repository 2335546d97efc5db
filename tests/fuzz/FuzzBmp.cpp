// Fuzz target: the bitmap reader on any bytes.
#include "platform/Exceptions.h"
#include "platform/picture/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    platform::TBitmap picture;
    try {
        picture.LoadFromMemory(data, size);
    } catch (const platform::Exception &) {
        // A refused file leaves the bitmap empty.
        if (!picture.Empty())
            std::abort();
        return 0;
    }
    // An accepted picture holds every one of its rows.
    if (picture.ByteSize() < picture.RowBytes() * static_cast<std::size_t>(picture.Height()))
        std::abort();
    return 0;
}
