// Reading outside input (data files, scenarios): files and JSON texts read with limits on size and
// nesting, and typed, range-checked fields whose errors name the file and the field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/math.h"

namespace zen {

/// Data files and scenarios are small; a larger file is refused rather than read until memory ends.
constexpr size_t kMaxInputBytes = 4 << 20;
/// Deeper JSON is refused before it is parsed: ours nests a few levels, and deep nesting overflows
/// the stack in the recursive walks of a JSON value.
constexpr int kMaxJsonDepth = 64;

/// Reads at most `maxBytes` of a file; nullopt with `error` ("cannot be read", "is larger than ...").
std::optional<std::string> ReadTextFile(const std::string& path, std::string& error,
                                        size_t maxBytes = kMaxInputBytes);
/// Parses outside JSON; nullopt with `error` when the text is too large, nested deeper than
/// kMaxJsonDepth or not JSON.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error);

/// Reads typed, range-checked fields of a JSON object. The first failure is logged as
/// "<file>: <prefix><field>: <problem>" (or kept in the error string of a collecting reader).
/// Optional fields that are absent leave `out` alone; every reader answers false on a failure.
class DataReader {
 public:
  explicit DataReader(std::string_view file, std::string prefix = "")
      : file_(file), prefix_(std::move(prefix)) {}
  /// A reader that keeps its failure in `error` ("<prefix><field>: <problem>") instead of logging.
  static DataReader Collecting(std::string& error, std::string prefix = "");
  /// The same file, with `field` and a dot added to the prefix (`field` may hold "[i]").
  DataReader Child(std::string_view field) const;

  /// Reports "<field>: <problem>" and answers false.
  bool Fail(std::string_view field, std::string_view problem) const;

  /// A whole number in [lo, hi], read as the number it is (never wrapped to fit).
  bool Int(const nlohmann::json& j, const char* key, int& out, int lo, int hi) const;
  bool Int64(const nlohmann::json& j, const char* key, int64_t& out, int64_t lo, int64_t hi) const;
  /// A finite number in [lo, hi].
  bool Float(const nlohmann::json& j, const char* key, float& out, double lo, double hi) const;
  bool Double(const nlohmann::json& j, const char* key, double& out, double lo, double hi) const;
  /// "#rrggbb", or also "#rrggbbaa" with `alpha`.
  bool Colour(const nlohmann::json& j, const char* key, Color& out, bool alpha = false) const;
  bool String(const nlohmann::json& j, const char* key, std::string& out, size_t maxLength = 256) const;
  /// A string that is one of `choices`.
  bool Choice(const nlohmann::json& j, const char* key, std::string& out,
              std::initializer_list<std::string_view> choices) const;
  bool Bool(const nlohmann::json& j, const char* key, bool& out) const;
  /// A list of at most `maxSize` entries; absent answers true with `out` null.
  bool List(const nlohmann::json& j, const char* key, const nlohmann::json*& out, size_t maxSize) const;

  /// A list of at most `maxSize` [a, b] pairs of finite numbers within [-reach, reach].
  bool Points(const nlohmann::json& j, const char* key, std::vector<Vec2>& out, double reach,
              size_t maxSize) const;

  /// Fails "<key>: is missing" when `j` has no `key` (for required fields, before their reader).
  bool Require(const nlohmann::json& j, const char* key) const;
  /// Fails "<key>: is not one of the options (...)" for a key of `j` outside `keys`.
  bool Known(const nlohmann::json& j, std::initializer_list<std::string_view> keys) const;

 private:
  DataReader() = default;
  std::string file_;
  std::string prefix_;
  std::string* sink_ = nullptr;
};

}  // namespace zen
