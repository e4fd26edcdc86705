#pragma once

#include <cstddef>
#include <string_view>

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
bool IsUtf8(std::string_view Bytes);

// Where a name of these bytes is cut to keep at most Limit of them: at Limit,
// or before a UTF-8 character that the cut would split when the bytes before
// that character are UTF-8. A single-byte name is cut at Limit.
std::size_t CharacterBoundary(std::string_view Bytes, std::size_t Limit);
