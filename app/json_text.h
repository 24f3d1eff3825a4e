// A small writer for the JSON of veldor's listing: objects, arrays, strings, numbers and
// booleans, indented by two blanks per level, one member per line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veldor {

// The text as a JSON string with its quotes. Valid UTF-8 passes through; quote, backslash and
// control characters are escaped; a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view text);

class TJsonWriter {
 public:
  // Members of the current object; the key is written as a JSON string.
  TJsonWriter& Key(std::string_view key);
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  // An array of scalars can stand on one line: [1, 0, 1].
  TJsonWriter& BeginArray(bool oneLine = false);
  TJsonWriter& EndArray();
  TJsonWriter& String(std::string_view value);
  TJsonWriter& Number(int64_t value);
  TJsonWriter& Bool(bool value);

  // The document, ending in a newline once the outermost value is closed.
  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  void Close(char bracket);

  struct TLevel {
    bool Empty = true;
    bool OneLine = false;
  };
  std::string text_;
  std::vector<TLevel> levels_;
  bool afterKey_ = false;
};

}  // namespace veldor
