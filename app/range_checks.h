// The checks of the addresses typed for an entry of the primary partition table: one
// cylinder/head/sector address against the drive geometry, and a whole first-to-last range
// against its size and against the other partitions of both tables. Both report through message
// boxes only and change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/program_state.h"
#include "app/prompts.h"
#include "disk/geometry.h"

namespace veldor {

inline constexpr char kIllegalCharacterMessage[] = "Illegal character in input field";
inline constexpr char kRangeErrorMessage[] = "Range error in input field";
inline constexpr char kSizeNotPositiveMessage[] = "Error: Partitionsize less or equal 0!";
inline constexpr char kPartitionOkMessage[] = "This partition is ok!";

// Converts the three texts and checks them against the geometry: heads and sectors as the CHS
// geometry has them, cylinders up to HighestCylinder, and the address on the disk. Shows at
// most one message: a text that is no number before a number out of range. Nothing when
// refused.
std::optional<TChs> CheckChsFields(const TDriveGeometry& g, TPrompts& prompts,
                                   std::string_view cylinderText, std::string_view headText,
                                   std::string_view sectorText);

// The highest cylinder an address typed for this disk may name: the CHS geometry's highest, or
// on a disk beyond CHS reach the cylinder of its last sector (cylinders past 1023 are kept in
// the linear fields only).
uint32_t HighestCylinder(const TDriveGeometry& g);

// The size test alone: a range must cover more than one sector. Shows the message and returns
// false when it does not.
bool CheckPartitionSize(TPrompts& prompts, int64_t first, int64_t last);

// The size, then whether either end lies inside another entry of the primary table (entry k,
// the one being edited, excepted; N is the number of rows of the table model) or inside
// boot-table slot 1, 3 or 4. Shows exactly one
// message: the first finding, or that the partition is ok.
void CheckPartitionRange(const TProgramState& state, TPrompts& prompts, int k, const TChs& first,
                         const TChs& last);

}  // namespace veldor
