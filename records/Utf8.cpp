/*
 * Validates bytes in one forward pass over whole sequences, and finds a cut by stepping back from
 * the limit to a lead byte. The cut runs the validation only on what precedes that lead, and
 * neither function keeps state.
 */
#include "Utf8.h"

bool IsUtf8(std::string_view Bytes)
{
    std::size_t i = 0;
    while (i < Bytes.size()) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;  // overlong
            if (b == 0xED) high = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;  // overlong
            if (b == 0xF4) high = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        // Compared as a remainder, since i is below the size here; a sequence cut short by the end
        // is refused before its missing bytes are read.
        if (Bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(Bytes[i + k]);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

std::size_t CharacterBoundary(std::string_view Bytes, std::size_t Limit)
{
    if (Bytes.size() <= Limit) return Bytes.size();
    const auto continues = [&](std::size_t At) {
        return (static_cast<unsigned char>(Bytes[At]) & 0xC0) == 0x80;
    };
    if (!continues(Limit)) return Limit;
    // The lead byte of the character that the cut falls in, at most three bytes back.
    std::size_t lead = Limit;
    while (lead > 0 && Limit - lead < 3 && continues(lead))
        --lead;
    const auto b = static_cast<unsigned char>(Bytes[lead]);
    // No lead byte was reached, as in a longer run of continuation bytes, so there is no character
    // to keep whole.
    if (b < 0xC2 || b > 0xF4) return Limit;
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // With bytes 61 C3 A9 and Limit 2, lead is 1 and the character ends at 3, past the cut, so the
    // result is 1.
    if (lead + length <= Limit) return Limit;
    return IsUtf8(Bytes.substr(0, lead)) ? lead : Limit;
}
