#include "platform/net/MailHeaders.h"

#include "platform/net/WebAddress.h"

#include <algorithm>

namespace platform {

namespace {

// Each three input bytes give four digits; one leftover byte gives two digits and two '=', and two
// leftover bytes give three digits and one '='.
std::string Base64(const std::string &bytes) {
    static const char *const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 character that begins at text[i] (1 for a stray byte).
std::size_t CharacterLength(const std::string &text, std::size_t i) {
    std::size_t end = i + 1;
    while (end < text.size() && IsContinuationByte(text[end]))
        ++end;
    return end - i;
}

// RFC 2231 value octets: the attribute characters as they are, every other
// byte percent-encoded.
std::string PercentEncoded(const std::string &bytes) { return PercentEncode(bytes, "!#$&+-.^_`|~"); }

// The name with every byte outside ASCII as "_", shortened to at most room
// characters with its extension kept.
std::string AsciiStandIn(const std::string &name, std::size_t room) {
    std::string plain;
    for (const unsigned char c : name)
        plain += c < 0x80 ? static_cast<char>(c) : '_';
    if (plain.size() <= room)
        return plain;
    const auto dot = plain.rfind('.');
    // The extension is kept only when it takes at most half the room: with room 40, a
    // four-character extension such as ".pdf" is kept and the name is cut to 36 characters before
    // it.
    const std::string extension = dot == std::string::npos || plain.size() - dot > room / 2 ? "" : plain.substr(dot);
    return plain.substr(0, room - extension.size()) + extension;
}

} // namespace

bool IsPlainAscii(const std::string &text) {
    // Tabs and other control bytes count as not plain, so they also cause encoding.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

std::string HeaderText(const std::string &text) {
    if (IsPlainAscii(text))
        return text;
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        // At most 45 bytes per word encode to 60 base64 characters, 72 with the wrapper; the end
        // steps back over continuation bytes so no character is split, but it never drops below
        // one byte.
        std::size_t end = std::min(text.size(), start + 45);
        while (end < text.size() && end > start + 1 && IsContinuationByte(text[end]))
            --end;
        if (!out.empty())
            out += ' ';
        out += "=?UTF-8?B?" + Base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string DisplayName(const std::string &name) {
    if (!IsPlainAscii(name))
        return HeaderText(name);
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> FoldedHeader(const std::string &header) {
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    while (start < header.size()) {
        // The next piece: its blanks, then the text up to the next blank.
        std::size_t end = header.find_first_not_of(' ', start);
        end = end == std::string::npos ? header.size() : header.find(' ', end);
        if (end == std::string::npos)
            end = header.size();
        // A break happens only before a blank, never at the header's start, only when the current
        // line would pass the limit, and only if the piece holds more than blanks; a long run
        // without blanks stays on one line.
        const std::string piece = header.substr(start, end - start);
        // A piece that begins with a blank may start a line of its own.
        if (start > 0 && piece[0] == ' ' && lines.back().size() + piece.size() > kFoldedHeaderLength &&
            piece.find_first_not_of(' ') != std::string::npos)
            lines.emplace_back();
        lines.back() += piece;
        start = end;
    }
    return lines;
}

std::vector<std::string> AttachmentDisposition(const std::string &name) {
    const std::string head = "Content-Disposition: attachment;";
    // What one parameter line holds: its leading blank and a ";" after it.
    const std::size_t room = kFoldedHeaderLength - 2;

    std::vector<std::string> parameters;
    const std::string quoted = "filename=\"" + name + "\"";
    if (IsPlainAscii(name) && quoted.size() <= room) {
        parameters.push_back(quoted);
    } else {
        const std::string charset = "UTF-8''";
        const std::string whole = "filename*=" + charset + PercentEncoded(name);
        if (whole.size() <= room) {
            parameters.push_back(whole);
        } else {
            // Numbered continuations, each of whole characters.
            std::string piece;
            auto prefix = [&] {
                const std::size_t n = parameters.size();
                return "filename*" + std::to_string(n) + "*=" + (n == 0 ? charset : "");
            };
            for (std::size_t i = 0; i < name.size();) {
                const std::size_t length = CharacterLength(name, i);
                const std::string encoded = PercentEncoded(name.substr(i, length));
                // A non-empty piece is flushed before a character that would overflow it, so each
                // continuation holds whole characters; the number is the count of parameters
                // pushed so far, and only number 0 carries the charset.
                if (!piece.empty() && prefix().size() + piece.size() + encoded.size() > room) {
                    parameters.push_back(prefix() + piece);
                    piece.clear();
                }
                piece += encoded;
                i += length;
            }
            parameters.push_back(prefix() + piece);
        }
        const std::string standIn = "filename=\"\"";
        parameters.push_back("filename=\"" + AsciiStandIn(name, room - standIn.size()) + "\"");
    }

    std::string oneLine = head;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        oneLine += " " + parameters[i] + (i + 1 < parameters.size() ? ";" : "");
    // All parameters stay on the header line when the whole fits in 78 characters; otherwise each
    // goes on its own continuation line.
    if (oneLine.size() <= kFoldedHeaderLength)
        return {oneLine};
    std::vector<std::string> lines{head};
    for (std::size_t i = 0; i < parameters.size(); ++i)
        lines.push_back(" " + parameters[i] + (i + 1 < parameters.size() ? ";" : ""));
    return lines;
}

} // namespace platform
