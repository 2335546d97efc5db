// Fuzz target: the JPEG decoder on any bytes.
#include "platform/Exceptions.h"
#include "platform/picture/JPEGImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    platform::TBitmap out;
    try {
        platform::DecodeJPEG(data, size, out);
    } catch (const platform::Exception &) {
        // Refused pictures are the expected outcome of most inputs.
    }
    return 0;
}
