#include "app/json_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace veldor {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    const std::optional<char32_t> cp = NextUtf8(text, i);
    if (!cp) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    switch (*cp) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\t':
        out += "\\t";
        break;
      default:
        if (*cp < 0x20 || *cp == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(*cp));
          out += escaped;
        } else {
          AppendUtf8(out, *cp);
        }
    }
  }
  return out + "\"";
}

void TJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  // A value in an array: on a line of its own, or after the last one in a one-line array.
  TLevel& level = levels_.back();
  if (!level.Empty) text_ += level.OneLine ? ", " : ",";
  if (!level.OneLine) text_ += "\n" + std::string(2 * levels_.size(), ' ');
  level.Empty = false;
}

TJsonWriter& TJsonWriter::Key(std::string_view key) {
  if (!levels_.back().Empty) text_ += ",";
  levels_.back().Empty = false;
  text_ += "\n" + std::string(2 * levels_.size(), ' ') + JsonString(key) + ": ";
  afterKey_ = true;
  return *this;
}

TJsonWriter& TJsonWriter::BeginObject() {
  BeforeValue();
  text_ += "{";
  levels_.push_back({});
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray(bool oneLine) {
  BeforeValue();
  text_ += "[";
  levels_.push_back({true, oneLine});
  return *this;
}

void TJsonWriter::Close(char bracket) {
  const TLevel level = levels_.back();
  levels_.pop_back();
  if (!level.Empty && !level.OneLine) text_ += "\n" + std::string(2 * levels_.size(), ' ');
  text_ += bracket;
  if (levels_.empty()) text_ += "\n";
}

TJsonWriter& TJsonWriter::EndObject() {
  Close('}');
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  Close(']');
  return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view value) {
  BeforeValue();
  text_ += JsonString(value);
  return *this;
}

TJsonWriter& TJsonWriter::Number(int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

}  // namespace veldor
