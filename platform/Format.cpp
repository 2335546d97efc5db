/*
 * Walks the format once, copying plain characters and taking the arguments in order, one for each
 * "%s" or "%d". A "%%" takes none, and arguments left over are ignored, so "%d%% of %s" with 50
 * and "disk" gives "50% of disk".
 */
#include "platform/Format.h"

#include "platform/Exceptions.h"

#include <vector>

namespace platform {

namespace {

[[noreturn]] void Invalid(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

} // namespace

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
    const std::vector<FormatArg> list(args);
    std::string out;
    out.reserve(format.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // A "%" as the last character has no directive to read.
        if (i + 1 >= format.size())
            Invalid(format);
        const char directive = format[++i];
        if (directive == '%') {
            out += '%';
            continue;
        }
        if (next >= list.size())
            Invalid(format);
        // "next" only grows, so each argument is used at most once.
        const FormatArg &arg = list[next++];
        switch (directive) {
        case 's':
        case 'S':
            if (!arg.IsText())
                Invalid(format);
            out += arg.Text();
            break;
        case 'd':
        case 'D':
            if (arg.IsText())
                Invalid(format);
            out += std::to_string(arg.Number());
            break;
        default: Invalid(format);
        }
    }
    return out;
}

} // namespace platform
