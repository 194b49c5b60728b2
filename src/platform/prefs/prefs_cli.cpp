/*
 * Runs the `prefs` subcommands on the settings store and turns each outcome into an exit code: 0
 * for done, 1 for failed, 2 for misuse. RunPrefsCommand picks the command; results go to `out` and
 * complaints to `err`. Commands that touch settings first check that Open did not fall back to
 * memory. Nothing here opens the store: the caller does so beforehand, or the commands work on the
 * implicit in-memory one.
 */
#include "platform/prefs/prefs_cli.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "platform/prefs/prefs.h"
#include "platform/scene/float_chars.h"

namespace zen {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: zentrilo prefs <command>\n"
    "  list                                    every setting as key<TAB>type<TAB>value, sorted by key\n"
    "                                          (\\, tab, CR and LF in keys and values are escaped)\n"
    "  get KEY                                 print the value of KEY\n"
    "  set KEY VALUE [--type int|float|string] store VALUE; without --type an integer is an int,\n"
    "                                          another number a float, anything else a string\n"
    "  delete KEY                              remove KEY\n"
    "  reset --yes                             remove every setting\n"
    "  help                                    show this text\n";

// from_chars takes no leading '+', but people type one.
std::string_view WithoutPlus(std::string_view text) {
  // Only a plus before a digit or a point goes: "+5" becomes "5", while "+-5", "+inf" and a lone
  // "+" stay as typed.
  if (text.size() > 1 && text[0] == '+' &&
      (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.')) {
    text.remove_prefix(1);
  }
  return text;
}

std::optional<int> ParseInt(std::string_view text) {
  text = WithoutPlus(text);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12abc" is refused after 12. Overflow sets `ec`:
  // 3000000000 is no int, and Set without --type goes on to try it as a float.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Only finite values: "inf" and "nan" typed at a shell are far more likely meant as words.
std::optional<float> ParseFloat(std::string_view text) {
  text = WithoutPlus(text);
  float value = 0;
  auto [end, ec] = FloatFromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Keeps each listed entry on one line with two tabs. Escaping the backslash too keeps the output
// unambiguous: a real tab prints as \t, a typed backslash and t as \\t.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void PrintEntry(std::ostream& out, const PrefEntry& entry) {
  out << Escaped(entry.key) << '\t' << PrefTypeName(entry.type) << '\t' << Escaped(entry.value) << '\n';
}

// Uses All because it gives type and rendered value together; HasKey first avoids listing
// everything for an absent key. The last nullopt is reachable, since HasKey also accepts rows that
// All leaves out.
std::optional<PrefEntry> FindEntry(const std::string& key) {
  if (!Prefs::HasKey(key)) return std::nullopt;
  for (PrefEntry& entry : Prefs::All()) {
    if (entry.key == key) return std::move(entry);
  }
  return std::nullopt;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& message) {
  err << "zentrilo prefs" << (command.empty() ? "" : " " + command) << ": " << message << "\n"
      << "run 'zentrilo prefs help' for usage\n";
  return kUsage;
}

// No settings file could be opened: reading the stand-in memory store would answer "no setting" for
// values the file may well hold, and writing it would save nothing.
bool StoreUsable(const std::string& command, std::ostream& err) {
  // IsOpen would not do here, as it stays true after a fallback to memory.
  if (Prefs::OpenFailure().empty()) return true;
  err << "zentrilo prefs " << command << ": the settings store cannot be used: " << Prefs::OpenFailure()
      << "\n";
  return false;
}

bool StoreWritable(const std::string& command, std::ostream& err) {
  // Usability comes first because the memory fallback is not read-only: IsReadOnly alone would let
  // through a write that is lost at exit.
  if (!StoreUsable(command, err)) return false;
  if (!Prefs::IsReadOnly()) return true;
  err << "zentrilo prefs " << command << ": nothing was changed: the settings file " << Prefs::Path()
      << " is read-only\n";
  return false;
}

int List(std::ostream& out, std::ostream& err) {
  if (!StoreUsable("list", err)) return kFailed;
  for (const PrefEntry& entry : Prefs::All()) PrintEntry(out, entry);
  return kOk;
}

int Get(const std::string& key, std::ostream& out, std::ostream& err) {
  if (!StoreUsable("get", err)) return kFailed;
  std::optional<PrefEntry> entry = FindEntry(key);
  if (!entry) {
    err << "zentrilo prefs get: no setting '" << key << "'\n";
    return kFailed;
  }
  // Printed without escaping, unlike list, so a string comes out byte for byte.
  out << entry->value << '\n';
  return kOk;
}

int Set(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::optional<std::string> type;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // After `--` everything is positional, so `set -- --type x` stores x under the key `--type`.
    // Other words with a dash, such as -5, are positional anyway.
    if (!optionsEnded && args[i] == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && args[i] == "--type") {
      if (i + 1 == args.size()) return UsageError(err, "set", "--type needs int, float or string");
      type = args[++i];
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return UsageError(err, "set", "expected KEY VALUE");
  const std::string& key = positional[0];
  const std::string& text = positional[1];

  // Holds the chosen write until all checks have passed, so a bad value ends as a usage error with
  // the store untouched. The lambdas refer to strings inside `positional`, which must not change
  // from here on.
  std::function<bool()> store;
  if (!type) {
    // The int reading goes first: 7 becomes an int, 7.5 a float, and "nan" a string. With the
    // float first, 7 would be stored as a float and GetInt would not answer it.
    if (std::optional<int> i = ParseInt(text)) {
      store = [&key, v = *i] { return Prefs::SetInt(key, v); };
    } else if (std::optional<float> f = ParseFloat(text)) {
      store = [&key, v = *f] { return Prefs::SetFloat(key, v); };
    } else {
      store = [&key, &text] { return Prefs::SetString(key, text); };
    }
  } else if (*type == "int") {
    std::optional<int> i = ParseInt(text);
    if (!i) return UsageError(err, "set", "'" + text + "' is not a 32-bit integer");
    store = [&key, v = *i] { return Prefs::SetInt(key, v); };
  } else if (*type == "float") {
    std::optional<float> f = ParseFloat(text);
    if (!f) return UsageError(err, "set", "'" + text + "' is not a finite float");
    store = [&key, v = *f] { return Prefs::SetFloat(key, v); };
  } else if (*type == "string") {
    store = [&key, &text] { return Prefs::SetString(key, text); };
  } else {
    return UsageError(err, "set", "unknown type '" + *type + "' (int, float or string)");
  }
  if (!StoreWritable("set", err)) return kFailed;
  const bool stored = store();
  if (!stored) {
    err << "zentrilo prefs set: could not store '" << key << "'\n";
    return kFailed;
  }
  // Read back from the store, so the line shows the value as stored and the type that was chosen.
  if (std::optional<PrefEntry> entry = FindEntry(key)) PrintEntry(out, *entry);
  return kOk;
}

int Delete(const std::string& key, std::ostream& err) {
  if (!StoreWritable("delete", err)) return kFailed;
  // DeleteKey succeeds for a missing key, so a mistyped name has to be caught here.
  if (!Prefs::HasKey(key)) {
    err << "zentrilo prefs delete: no setting '" << key << "'\n";
    return kFailed;
  }
  if (!Prefs::DeleteKey(key)) {
    err << "zentrilo prefs delete: could not delete '" << key << "'\n";
    return kFailed;
  }
  return kOk;
}

int Reset(bool confirmed, std::ostream& out, std::ostream& err) {
  // Without --yes the command only counts, so a read-only store will do. The count is taken before
  // deleting, when there is still something to count.
  if (!StoreUsable("reset", err)) return kFailed;
  const size_t count = Prefs::All().size();
  if (!confirmed) {
    err << "zentrilo prefs reset: this deletes all " << count << " settings; "
        << "run 'zentrilo prefs reset --yes' to confirm\n";
    return kUsage;
  }
  if (!StoreWritable("reset", err)) return kFailed;
  if (!Prefs::DeleteAll()) {
    err << "zentrilo prefs reset: could not delete the settings\n";
    return kFailed;
  }
  out << "deleted " << count << " settings\n";
  return kOk;
}

}  // namespace

// `args` begins with the command word. An empty list prints the usage to `err` as misuse, while
// help prints it to `out` and succeeds.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsageText;
    return kUsage;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "help" || command == "--help" || command == "-h") {
    out << kUsageText;
    return kOk;
  }
  if (command == "list") {
    if (!rest.empty()) return UsageError(err, command, "takes no arguments");
    return List(out, err);
  }
  if (command == "get") {
    if (rest.size() != 1) return UsageError(err, command, "expected KEY");
    return Get(rest[0], out, err);
  }
  if (command == "set") return Set(rest, out, err);
  if (command == "delete") {
    if (rest.size() != 1) return UsageError(err, command, "expected KEY");
    return Delete(rest[0], err);
  }
  if (command == "reset") {
    // A mistyped confirmation is refused here and never reaches Reset.
    if (rest.size() > 1 || (rest.size() == 1 && rest[0] != "--yes")) {
      return UsageError(err, command, "the only argument is --yes");
    }
    return Reset(rest.size() == 1, out, err);
  }
  return UsageError(err, "", "unknown command '" + command + "'");
}

}  // namespace zen
