#include "update/template_layout.h"

#include <algorithm>
#include <cstdio>

#include "trackzero/templates.h"

namespace veldor {
namespace {

constexpr size_t kLineWidth = kRecordSize - 1;  // 47 characters, then 00h

// A frame line: the left corner, 45 times the same character, the right corner, 00h.
bool IsFrame(std::span<const uint8_t, kRecordSize> r, uint8_t left, uint8_t middle, uint8_t right) {
  return r[0] == left && r[kLineWidth - 1] == right && r[kLineWidth] == 0x00 &&
         std::all_of(r.begin() + 1, r.begin() + kLineWidth - 1,
                     [middle](uint8_t c) { return c == middle; });
}

// A framed text line: ║, 45 characters none of which ends the string early, ║, 00h.
bool IsFramedText(std::span<const uint8_t, kRecordSize> r) {
  return r[0] == kFrameVertical && r[kLineWidth - 1] == kFrameVertical && r[kLineWidth] == 0x00 &&
         std::none_of(r.begin() + 1, r.begin() + kLineWidth - 1,
                      [](uint8_t c) { return c == 0x00; });
}

std::string Hex(size_t offset) {
  char text[16];
  std::snprintf(text, sizeof text, "%03zXh", offset);
  return text;
}

}  // namespace

std::string TemplateLayoutProblem(const TManagerImage& t) {
  if (!std::equal(kManagerStart.begin(), kManagerStart.end(), t.Bytes.begin()))
    return "sie beginnt nicht mit B8h 03h 00h";
  if (!IsFrame(t.FixedLine(1), kFrameTopLeft, kFrameHorizontal, kFrameTopRight))
    return "der obere Rahmen (" + Hex(mgr_offset::kFixedLines) + ") fehlt";
  for (int line = 2; line <= kFixedLineCount; ++line)
    if (!IsFramedText(t.FixedLine(line)))
      return "die feste Zeile " + std::to_string(line) + " (" +
             Hex(mgr_offset::kFixedLines + kRecordSize * size_t(line - 1)) +
             ") ist keine gerahmte Zeile";
  if (!IsFrame(t.Record(0), kFrameTeeLeft, kFrameThin, kFrameTeeRight))
    return "die Trennlinie (" + Hex(mgr_offset::kNameRecords) + ") fehlt";
  if (!IsFrame(t.Record(1), kFrameBottomLeft, kFrameHorizontal, kFrameBottomRight))
    return "der untere Rahmen (" + Hex(mgr_offset::kNameRecords + kRecordSize) + ") fehlt";
  const size_t zeroFrom = mgr_offset::kNameRecords + 2 * kRecordSize;
  const auto nonZero =
      std::find_if(t.Bytes.begin() + zeroFrom, t.Bytes.begin() + mgr_offset::kRecord14EndMark + 1,
                   [](uint8_t b) { return b != 0x00; });
  if (nonZero != t.Bytes.begin() + mgr_offset::kRecord14EndMark + 1)
    return "der Bereich der leeren Einträge (" + Hex(zeroFrom) + " bis " +
           Hex(mgr_offset::kRecord14EndMark) + ") ist nicht leer, bei " +
           Hex(static_cast<size_t>(nonZero - t.Bytes.begin()));
  return {};
}

}  // namespace veldor
