#include "app/option_values.h"

#include <charconv>
#include <cmath>

#include "app/version.h"

namespace app {

std::optional<int64_t> ReadWholeNumber(std::string_view text, int64_t lo, int64_t hi, int base) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc{} || stop != end || value < lo || value > hi) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ReadNumber(std::string_view text, double lo, double hi) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value) || value < lo ||
      value > hi) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<int64_t>> ReadWholeNumbers(std::string_view text, size_t count,
                                                     int64_t lo, int64_t hi) {
  std::vector<int64_t> values;
  for (;;) {
    const size_t comma = text.find(',');
    const std::optional<int64_t> value = ReadWholeNumber(text.substr(0, comma), lo, hi);
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != count) return std::nullopt;
  return values;
}

std::string WantedLine(const std::string& name, const std::string& wanted,
                       const std::string& given) {
  return name + " must be " + wanted + ", not '" + given + "'";
}

CLI::Option* AddReadOption(CLI::App& app, const std::string& name, const std::string& wanted,
                           const ValueReader& read, const std::string& help) {
  return app.add_option_function<std::string>(
      name,
      [name, wanted, read](const std::string& text) {
        if (!read(text)) throw CLI::ValidationError(WantedLine(name, wanted, text));
      },
      help);
}

void AddVersionFlag(CLI::App& app) {
  app.set_version_flag(
      "--version", [] { return VersionLine(); }, "Print the version and end");
}

}  // namespace app
