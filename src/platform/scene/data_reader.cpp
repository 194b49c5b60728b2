/*
 * Turns outside text into checked values in stages: bytes are read under a size cap, size and
 * bracket depth are tested before the parser runs, and a DataReader then picks single fields out
 * of the parsed value. A field reader looks its key up, answers true at once when it is absent,
 * and writes the result only after the checks pass. Problems go through one reporting method that
 * returns false, so a reader can report and leave in a single return statement. Absence is
 * therefore no error by itself; Require has to be called for fields that must exist, and Known for
 * keys that must not.
 */
#include "platform/scene/data_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/scene/log.h"

namespace zen {
namespace {

using nlohmann::json;

// Numbers in messages without the trailing zeros of std::to_string.
std::string Num(double v) {
  char buf[32];
  // Ten significant digits print 0.5 as "0.5" and 250 as "250"; the longest result, sign and
  // exponent included, fits well inside the buffer.
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Answers -1 for a character that is no hex digit, which Colour detects by its sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The deepest nesting of brackets outside strings, stopping once past `limit`.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // A backslash hides the next character, so an escaped quote does not end the string and
      // brackets after it are still taken as text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The new depth is stored in `deepest` inside the condition and compared with the limit
      // there: with a limit of 64, the 65th open bracket returns 65 at once.
      if (++depth > deepest && (deepest = depth) > limit) return deepest;
    } else if (c == ']' || c == '}') {
      // Stray closers can take the depth below zero, and bracket kinds are not matched; such text
      // is left for the parser to reject.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path, std::string& error, size_t maxBytes) {
  struct stat st {};
  // On some systems fopen succeeds on a directory and only reading fails, so directories are
  // caught first. A failed stat is passed over, because fopen then fails with an errno worth
  // reporting.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + ": is a directory, not a file";
    return std::nullopt;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested on the bytes actually read and before appending, so `text` never grows past the
    // limit; a file of exactly `maxBytes` is accepted.
    if (text.size() + n > maxBytes) {
      std::fclose(f);
      error = path + ": is larger than " + std::to_string(maxBytes / 1024) + " KB";
      return std::nullopt;
    }
    text.append(buf, n);
  }
  // fread returns 0 both at the end and on an error. Only ferror tells them apart, and it must be
  // asked before fclose ends the stream.
  bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  return text;
}

std::optional<json> ParseJson(std::string_view text, std::string& error) {
  if (text.size() > kMaxInputBytes) {
    error = "is larger than " + std::to_string(kMaxInputBytes / 1024) + " KB";
    return std::nullopt;
  }
  if (NestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
    error = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  // The last argument turns exceptions off: a syntax error yields a discarded value, tested next,
  // instead of a throw.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return std::nullopt;
  }
  return j;
}

// Only the address of `error` is kept, so the string must outlive this reader and every Child
// copied from it. It should start empty, since Fail writes only into an empty string.
DataReader DataReader::Collecting(std::string& error, std::string prefix) {
  DataReader r;
  r.prefix_ = std::move(prefix);
  r.sink_ = &error;
  return r;
}

// The copy carries the sink along, so nested failures land in the same place. Child("pos") of a
// reader with prefix "units[0]." reports under "units[0].pos.".
DataReader DataReader::Child(std::string_view field) const {
  DataReader r = *this;
  r.prefix_ += std::string(field) + ".";
  return r;
}

bool DataReader::Fail(std::string_view field, std::string_view problem) const {
  std::string where = prefix_ + std::string(field);
  // A child's own failure ("units[0].: must be an object") reads better without the dot.
  if (!where.empty() && where.back() == '.') where.pop_back();
  std::string line = where.empty() ? std::string(problem) : where + ": " + std::string(problem);
  if (sink_) {
    // The first problem wins; later ones do not overwrite it.
    if (sink_->empty()) *sink_ = line;
  } else {
    Log::Errorf("%s: %s", file_.c_str(), line.c_str());
  }
  return false;
}

// A `j` that is no object also counts as missing the key, while a key holding null counts as
// present.
bool DataReader::Require(const json& j, const char* key) const {
  return (j.is_object() && j.contains(key)) || Fail(key, "is missing");
}

bool DataReader::Int64(const json& j, const char* key, int64_t& out, int64_t lo, int64_t hi) const {
  if (!j.is_object() || !j.contains(key)) return true;
  const json& v = j[key];
  const std::string range = "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  // Unsigned values come first because reading one above the int64_t maximum as signed would turn
  // it negative, and it could then pass the range test.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    // The order matters: a negative `hi` would become huge as uint64_t, and `u` may be cast to
    // signed only once it is known not to exceed `hi`. With a range of 0 to 100,
    // 18446744073709551615 fails here instead of being read as -1.
    if (hi < 0 || u > uint64_t(hi) || int64_t(u) < lo) return Fail(key, range);
    out = int64_t(u);
    return true;
  }
  // Numbers stored as floating point fail too, even whole ones such as 3.0.
  if (!v.is_number_integer()) return Fail(key, range);
  int64_t s = v.get<int64_t>();
  if (s < lo || s > hi) return Fail(key, range);
  out = s;
  return true;
}

bool DataReader::Int(const json& j, const char* key, int& out, int lo, int hi) const {
  // Seeded with the current value, so an absent key writes back what was there. The bounds are
  // ints, so the cast below loses nothing.
  int64_t v = out;
  if (!Int64(j, key, v, lo, hi)) return false;
  out = int(v);
  return true;
}

bool DataReader::Double(const json& j, const char* key, double& out, double lo, double hi) const {
  if (!j.is_object() || !j.contains(key)) return true;
  const json& v = j[key];
  // Anything but a number becomes NaN, which isfinite must catch: NaN compares false against both
  // bounds and would otherwise pass.
  double d = v.is_number() ? v.get<double>() : NAN;
  if (!std::isfinite(d) || d < lo || d > hi)
    return Fail(key, "must be a number from " + Num(lo) + " to " + Num(hi));
  out = d;
  return true;
}

bool DataReader::Float(const json& j, const char* key, float& out, double lo, double hi) const {
  double d = out;
  if (!Double(j, key, d, lo, hi)) return false;
  out = float(d);
  return true;
}

bool DataReader::Colour(const json& j, const char* key, Color& out, bool alpha) const {
  if (!j.is_object() || !j.contains(key)) return true;
  const json& v = j[key];
  const std::string s = v.is_string() ? v.get<std::string>() : "";
  // Both allowed lengths are odd, which guarantees that s[i + 1] exists for each pair read below.
  bool ok = (s.size() == 7 || (alpha && s.size() == 9)) && s[0] == '#';
  float c[4] = {0, 0, 0, 1};
  // "#ff8000" gives 255, 128 and 0, stored as 1, about 0.502 and 0; alpha keeps its preset 1
  // unless a fourth pair follows.
  for (size_t i = 1, k = 0; ok && i < s.size(); i += 2, ++k) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    ok = hi >= 0 && lo >= 0;
    c[k] = float(hi * 16 + lo) / 255.f;
  }
  if (!ok)
    return Fail(key,
                alpha ? "must be a colour \"#rrggbb\" or \"#rrggbbaa\"" : "must be a colour \"#rrggbb\"");
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool DataReader::String(const json& j, const char* key, std::string& out, size_t maxLength) const {
  if (!j.is_object() || !j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_string()) return Fail(key, "must be a string");
  // The size is in bytes, so a UTF-8 letter outside ASCII counts more than once. The reference
  // avoids copying a string that is about to be refused.
  if (v.get_ref<const std::string&>().size() > maxLength)
    return Fail(key, "must be at most " + std::to_string(maxLength) + " characters");
  out = v.get<std::string>();
  return true;
}

bool DataReader::Choice(const json& j, const char* key, std::string& out,
                        std::initializer_list<std::string_view> choices) const {
  if (!j.is_object() || !j.contains(key)) return true;
  const json& v = j[key];
  std::string list;
  for (std::string_view c : choices) {
    if (v.is_string() && v.get_ref<const std::string&>() == c) {
      out = std::string(c);
      return true;
    }
    // Collected while searching, so after a search without a match it names every choice for the
    // message.
    list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
  }
  return Fail(key, "must be one of " + list);
}

bool DataReader::Bool(const json& j, const char* key, bool& out) const {
  if (!j.is_object() || !j.contains(key)) return true;
  if (!j[key].is_boolean()) return Fail(key, "must be true or false");
  out = j[key].get<bool>();
  return true;
}

bool DataReader::List(const json& j, const char* key, const json*& out, size_t maxSize) const {
  // Cleared first, so `out` is null after a failure as well as for an absent key; the return value
  // tells the two apart. A non-null result points into `j` and is valid only while that value
  // lives unchanged.
  out = nullptr;
  if (!j.is_object() || !j.contains(key)) return true;
  const json& v = j[key];
  if (!v.is_array()) return Fail(key, "must be a list");
  if (v.size() > maxSize) return Fail(key, "must have at most " + std::to_string(maxSize) + " entries");
  out = &v;
  return true;
}

bool DataReader::Points(const json& j, const char* key, std::vector<Vec2>& out, double reach,
                        size_t maxSize) const {
  const json* list;
  if (!List(j, key, list, maxSize)) return false;
  if (!list) return true;
  // Gathered aside and moved out only when every pair has passed, so one bad entry leaves the
  // caller's points untouched.
  std::vector<Vec2> points;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& p = (*list)[i];
    bool ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number();
    for (size_t k = 0; ok && k < 2; ++k) {
      double v = p[k].get<double>();
      ok = std::isfinite(v) && std::abs(v) <= reach;
    }
    // The index goes into the field name, so the third bad entry of "path" is reported as
    // "path[2]".
    if (!ok)
      return Fail(std::string(key) + "[" + std::to_string(i) + "]",
                  "must be a pair [x, z] of numbers from " + Num(-reach) + " to " + Num(reach));
    points.push_back({p[0].get<float>(), p[1].get<float>()});
  }
  out = std::move(points);
  return true;
}

bool DataReader::Known(const json& j, std::initializer_list<std::string_view> keys) const {
  // A value that is no object has no keys to object to; its type is left to other checks.
  if (!j.is_object()) return true;
  for (auto& [k, v] : j.items()) {
    bool known = false;
    std::string list;
    for (std::string_view key : keys) {
      known |= key == k;
      list += (list.empty() ? "" : ", ") + std::string(key);
    }
    if (!known)
      return Fail(k, list.empty() ? "is unknown (none is known here)" : "is unknown (known: " + list + ")");
  }
  return true;
}

}  // namespace zen
