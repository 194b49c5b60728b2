/*
 * Converts floats to and from text through one pair of functions whose body is picked at compile
 * time: the standard charconv calls, or the printf/strtof versions when the library is an older
 * libc++. The portable versions are compiled in both cases and follow the charconv result
 * convention of a pointer plus an error code.
 */
#include "platform/scene/float_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zen {

namespace internal {
std::to_chars_result PortableFloatToChars(char* first, char* last, float value) {
  char buf[32];
  int n = 0;
  // Nine significant digits always round-trip a float; fewer often do and read better.
  for (int digits = 1; digits <= 9; ++digits) {
    // 0.1f is settled with one digit, while 0.25f needs two, since one digit reads back as another
    // number.
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
    // NaN never equals itself, so it needs its own way out of the loop.
    if (std::isnan(value) || std::strtof(buf, nullptr) == value) break;
  }
  // Text that fits exactly is accepted, as no terminating null is written; on failure the output
  // is untouched.
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, size_t(n));
  return {first + n, std::errc()};
}

std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value) {
  // strtof would skip blanks and take '+', hex and "0x"; from_chars takes none of them.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' || *p == 'I' ||
                     *p == 'n' || *p == 'N'))
    return {first, std::errc::invalid_argument};
  // strtof would read "0x10" as sixteen. Here the result is zero, with the end pointer at the "x".
  if (last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = first[0] == '-' ? -0.f : 0.f;  // from_chars reads the "0" alone
    return {p + 1, std::errc()};
  }
  // strtof needs a terminating null, which the range [first, last) need not have.
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // strtof may also set ERANGE for tiny but nonzero results, which are kept. Overflow to infinity
  // and underflow to zero are errors and leave `value` alone.
  if (errno == ERANGE && (std::isinf(v) || v == 0.f)) return {stop, std::errc::result_out_of_range};
  value = v;
  return {stop, std::errc()};
}
}  // namespace internal

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return internal::PortableFloatToChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return internal::PortableFloatFromChars(first, last, value);
}
#else
std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
#endif

}  // namespace zen
