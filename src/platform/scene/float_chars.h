// Shortest round-trip text of a float and its strict parse, as std::to_chars / std::from_chars do.
// Standard libraries without the floating-point overloads (libc++ before 17, the browser build's) get a
// printf/strtof form with the same contract: no leading blanks or '+', no locale, the end pointer exact.
#pragma once

#include <charconv>
#include <system_error>

namespace zen {

/// Writes the shortest text that reads back as exactly `value`.
std::to_chars_result FloatToChars(char* first, char* last, float value);
/// Parses a float from [first, last) in the C locale's plain or exponent form.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

namespace internal {
/// The printf/strtof forms, built everywhere so the desktop's tests hold them to the standard ones.
std::to_chars_result PortableFloatToChars(char* first, char* last, float value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value);
}  // namespace internal

}  // namespace zen
