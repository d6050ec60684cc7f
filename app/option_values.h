// Option values read strictly (the whole text, nothing before or after it),
// and the one line a refused value gets, saying what the option wants:
// "--seconds must be a number of seconds above 0, up to 86400, not '0'".
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The whole text as a whole number in `base`, from lo to hi; else nothing.
std::optional<int64_t> ReadWholeNumber(std::string_view text, int64_t lo, int64_t hi,
                                       int base = 10);
// The whole text as a finite decimal number, from lo to hi; else nothing.
std::optional<double> ReadNumber(std::string_view text, double lo, double hi);
// The whole text as exactly `count` whole numbers from lo to hi, separated by
// commas; else nothing.
std::optional<std::vector<int64_t>> ReadWholeNumbers(std::string_view text, size_t count,
                                                     int64_t lo, int64_t hi);

// "NAME must be WANTED, not 'GIVEN'".
std::string WantedLine(const std::string& name, const std::string& wanted,
                       const std::string& given);

// Reads an option's text into its place; false when the text is refused.
using ValueReader = std::function<bool(const std::string& text)>;

// Declares an option whose value `read` stores; a value it refuses ends the
// parse with WantedLine.
CLI::Option* AddReadOption(CLI::App& app, const std::string& name, const std::string& wanted,
                           const ValueReader& read, const std::string& help);

// An option taking a whole number from lo to hi into `target`; `what` names
// the number ("a scene number"), the range is added to it.
template <typename T>
CLI::Option* AddWholeNumberOption(CLI::App& app, const std::string& name, T& target, int64_t lo,
                                  int64_t hi, const std::string& what, const std::string& help) {
  const std::string wanted = what + " from " + std::to_string(lo) + " to " + std::to_string(hi);
  return AddReadOption(
      app, name, wanted,
      [&target, lo, hi](const std::string& text) {
        const std::optional<int64_t> value = ReadWholeNumber(text, lo, hi);
        if (value) target = static_cast<T>(*value);
        return value.has_value();
      },
      help);
}

// The option of the three programs that prints VersionLine and ends with status 0.
void AddVersionFlag(CLI::App& app);

}  // namespace app
