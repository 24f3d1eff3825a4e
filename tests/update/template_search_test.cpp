#include "update/template_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "disk/bytes.h"
#include "tests/update/update_fixtures.h"
#include "trackzero/templates.h"

namespace veldor {
namespace {

using testing::FillerBytes;
using testing::ProgramFileBytes;
using testing::TestTemplate;
using testing::TMemoryFile;

std::vector<uint8_t> Concat(std::initializer_list<std::span<const uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct TPlacement {
  size_t Before;
  size_t ChunkSize;
};

class TemplatePlacement : public ::testing::TestWithParam<TPlacement> {};

// The marker lands at the start, inside, across and at the end of chunks of every size.
TEST_P(TemplatePlacement, FoundWhereverTheMarkerLies) {
  const TPlacement p = GetParam();
  const TManagerImage tmpl = TestTemplate();
  TMemoryFile file(ProgramFileBytes(tmpl, p.Before, 100));
  TManagerImage found;
  const auto r = FindManagerTemplate(file, ManagerTemplateMarker(), found, p.ChunkSize);
  ASSERT_EQ(r.Result, TTemplateSearch::Found);
  EXPECT_EQ(r.Offset, p.Before + kManagerTemplateMarkerSize);
  EXPECT_EQ(found, tmpl);
}

INSTANTIATE_TEST_SUITE_P(
    ChunkBoundaries, TemplatePlacement,
    ::testing::Values(TPlacement{0, kTemplateSearchChunk}, TPlacement{94402, kTemplateSearchChunk},
                      TPlacement{kTemplateSearchChunk - 10, kTemplateSearchChunk},
                      TPlacement{kTemplateSearchChunk - 33, kTemplateSearchChunk},
                      TPlacement{kTemplateSearchChunk - 34, kTemplateSearchChunk},
                      TPlacement{kTemplateSearchChunk - 35, kTemplateSearchChunk},
                      TPlacement{kTemplateSearchChunk, kTemplateSearchChunk}, TPlacement{100, 1},
                      TPlacement{100, 7}, TPlacement{100, 34}, TPlacement{100, 35},
                      TPlacement{100, 36}, TPlacement{3 * 64 + 1, 64}));

TEST(FindManagerTemplate, TakesTheFirstMarkerThatIsFollowedByTheBootManager) {
  const TManagerImage tmpl = TestTemplate();
  const auto marker = ManagerTemplateMarker();
  const std::vector<uint8_t> notCode = {0xB8, 0x03, 0x01};
  TManagerImage other = tmpl;
  other.Bytes[100] ^= 0xFF;
  const auto bytes =
      Concat({FillerBytes(500, 1), marker, notCode, FillerBytes(50, 2), marker,
              testing::CheckedTemplateBytes(tmpl), marker, testing::CheckedTemplateBytes(other)});
  TMemoryFile file(bytes);
  TManagerImage found;
  const auto r = FindManagerTemplate(file, marker, found, 256);
  ASSERT_EQ(r.Result, TTemplateSearch::Found);
  EXPECT_EQ(r.Offset, 500 + 32 + 3 + 50 + 32u);
  EXPECT_EQ(found, tmpl);
}

struct TRefusal {
  const char* Name;
  std::vector<uint8_t> Bytes;
  TTemplateSearch Expected;
};

class TemplateRefusal : public ::testing::TestWithParam<TRefusal> {};

TEST_P(TemplateRefusal, SaysWhyNoTemplateCanBeTaken) {
  TMemoryFile file(GetParam().Bytes);
  TManagerImage found;
  const TManagerImage untouched = found;
  const auto r = FindManagerTemplate(file, ManagerTemplateMarker(), found, 64);
  EXPECT_EQ(r.Result, GetParam().Expected);
  EXPECT_EQ(found, untouched);
}

std::vector<TRefusal> Refusals() {
  const auto marker = ManagerTemplateMarker();
  const TManagerImage tmpl = TestTemplate();
  const std::vector<uint8_t> b8_03 = {0xB8, 0x03};
  const std::vector<uint8_t> wrong = {0xB8, 0x03, 0x01};
  const auto halfMarker = marker.first(20);
  // Program part 1 overwritten behind the first instruction, the layout as it was; and the
  // check itself changed.
  std::vector<uint8_t> damagedCode = testing::CheckedTemplateBytes(tmpl);
  for (size_t i = 0x10; i < 0x30; ++i) damagedCode[i] = 0x90;
  std::vector<uint8_t> damagedCheck = testing::CheckedTemplateBytes(tmpl);
  damagedCheck.back() ^= 0x80;
  return {
      {"Empty", {}, TTemplateSearch::NoMarker},
      {"NoMarker", FillerBytes(5000, 3), TTemplateSearch::NoMarker},
      {"HalfAMarker", Concat({FillerBytes(200, 3), halfMarker, tmpl.Bytes}),
       TTemplateSearch::NoMarker},
      {"MarkerFollowedByOtherCode", Concat({FillerBytes(200, 3), marker, wrong, tmpl.Bytes}),
       TTemplateSearch::NotBootManager},
      {"MarkerAtTheEnd", Concat({FillerBytes(200, 3), marker}), TTemplateSearch::Incomplete},
      {"EndsInTheFirstInstruction", Concat({FillerBytes(200, 3), marker, b8_03}),
       TTemplateSearch::Incomplete},
      {"TemplateCutShort", Concat({FillerBytes(200, 3), marker, std::span(tmpl.Bytes).first(2047)}),
       TTemplateSearch::Incomplete},
      {"CheckCutShort",
       Concat({FillerBytes(200, 3), marker, std::span(damagedCheck).first(2048 + 3)}),
       TTemplateSearch::Incomplete},
      {"CodeDamaged", Concat({FillerBytes(200, 3), marker, damagedCode, FillerBytes(100, 4)}),
       TTemplateSearch::Damaged},
      {"CheckDamaged", Concat({FillerBytes(200, 3), marker, damagedCheck}),
       TTemplateSearch::Damaged},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, TemplateRefusal, ::testing::ValuesIn(Refusals()),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST(FindManagerTemplate, ReportsAReadErrorWithItsCode) {
  const TManagerImage tmpl = TestTemplate();
  {
    TMemoryFile file(ProgramFileBytes(tmpl, 1000, 0));
    file.FailFrom = 300;  // while searching
    TManagerImage found;
    const auto r = FindManagerTemplate(file, ManagerTemplateMarker(), found, 256);
    EXPECT_EQ(r.Result, TTemplateSearch::ReadError);
    EXPECT_EQ(r.Error, EIO);
  }
  {
    TMemoryFile file(ProgramFileBytes(tmpl, 1000, 0));
    file.FailFrom = 2000;  // while reading the template itself
    TManagerImage found;
    const auto r = FindManagerTemplate(file, ManagerTemplateMarker(), found, 1100);
    EXPECT_EQ(r.Result, TTemplateSearch::ReadError);
  }
}

TEST(FindManagerTemplate, StopsReadingAtTheFirstFind) {
  TMemoryFile file(ProgramFileBytes(TestTemplate(), 100, 100000));
  TManagerImage found;
  ASSERT_EQ(FindManagerTemplate(file, ManagerTemplateMarker(), found, 4096).Result,
            TTemplateSearch::Found);
  EXPECT_EQ(file.Reads, 2);  // the first chunk, then the template
}

// The search over a file read through the system; no marker when it cannot be opened.
TTemplateSearchResult FindInFile(const std::string& path, TManagerImage& found) {
  int error = 0;
  auto file = SystemFiles().OpenForReading(path, error);
  EXPECT_TRUE(file) << path << ": " << error;
  if (!file) return {};
  return FindManagerTemplate(*file, ManagerTemplateMarker(), found);
}

// The real template as the build embeds it, in a real file read through the system.
TEST(FindManagerTemplate, FindsTheBuiltTemplateInAFile) {
  testing::TTestDir dir;
  const std::string path = dir.File("Update.160");
  testing::WriteFileBytes(path, ProgramFileBytes(ManagerTemplate(), 94402, 20000));
  TManagerImage found;
  const auto r = FindInFile(path, found);
  ASSERT_EQ(r.Result, TTemplateSearch::Found);
  EXPECT_EQ(r.Offset, 94402 + kManagerTemplateMarkerSize);
  EXPECT_EQ(found, ManagerTemplate());
  EXPECT_EQ(found.Bytes[0], 0xB8);
  EXPECT_EQ(found.Bytes[1], 0x03);
  EXPECT_EQ(found.Bytes[2], 0x00);
}

// The program file the build makes holds the marker, directly behind it the template this
// program installs, and behind that the template's check, as the upgrade tool looks for them.
TEST(FindManagerTemplate, FindsTheTemplateInTheBuiltProgram) {
  TManagerImage found;
  const auto r = FindInFile(VELDOR_PROGRAM, found);
  ASSERT_EQ(r.Result, TTemplateSearch::Found);
  EXPECT_EQ(found, ManagerTemplate());
  const std::vector<uint8_t> program = testing::ReadFileBytes(VELDOR_PROGRAM);
  ASSERT_GE(program.size(), r.Offset + 2048 + kManagerTemplateCheckSize);
  const auto marker = ManagerTemplateMarker();
  EXPECT_TRUE(std::equal(marker.begin(), marker.end(),
                         program.begin() + std::ptrdiff_t(r.Offset - marker.size())));
  EXPECT_EQ(GetLe32(&program[r.Offset + 2048]), TemplateCheck(ManagerTemplate()));
}

}  // namespace
}  // namespace veldor
