// Compact JSON text written front to back into a string: the members and
// elements in the order they are given, commas where they belong, reals as
// the shortest text that reads back as the same double, strings escaped by
// nlohmann-json. No tree is built: a case line of a few hundred numbers is
// text at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevon::outputs {

class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The name of the next member: the writer's own identifiers, written as
  // they are (no escaping).
  JsonText& key(std::string_view name);

  // A real: the shortest text that reads back as the same double (by
  // std::to_chars), with ".0" on an integral value so that readers keep it
  // a real; null when absent or not finite.
  void number(std::optional<double> value);
  void integer(std::int64_t value);
  void boolean(bool value);
  void null();
  // A string: UTF-8 kept, control characters escaped, each byte that is not
  // part of valid UTF-8 replaced by U+FFFD, so the text is always valid.
  void string(std::string_view text);
  // A value already written as compact JSON text (another writer's object),
  // taken as it is.
  void json_value(std::string_view text);

 private:
  void separate();
  void open(char bracket);
  void close(char bracket);

  std::string& out_;
  bool after_value_ = false;  // a comma precedes the next member or element
};

}  // namespace brevon::outputs
