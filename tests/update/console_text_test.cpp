// The German words of the upgrade tool for what holds a disk, what uses it, and odd files.
#include "update/console_text.h"

#include <gtest/gtest.h>

namespace veldor {
namespace {

TEST(GermanHolder, SaysWhatIsKnown) {
  EXPECT_EQ(GermanHolder({false, 42, "sfdisk"}), "sfdisk (PID 42)");
  EXPECT_EQ(GermanHolder({false, 0, ""}), "einem anderen Programm");
  EXPECT_EQ(GermanHolder({true, 7, "qemu-system-i386"}),
            "qemu-system-i386 (PID 7), das QEMUs Sperren auf ihm hält");
  EXPECT_EQ(GermanHolder({true, 0, ""}), "einem Programm, das QEMUs Sperren auf ihm hält");
}

TEST(GermanPartitionsInUse, NamesEachPartitionAndWhatUsesIt) {
  EXPECT_EQ(GermanPartitionsInUse("/dev/sdb", {}), "");
  EXPECT_EQ(GermanPartitionsInUse("/dev/sdb", {{"/dev/sdb1", "/mnt/daten"}, {"/dev/sdb2", ""}}),
            "Warnung: /dev/sdb wird benutzt: /dev/sdb1 ist unter /mnt/daten eingehängt, /dev/sdb2 "
            "dient als Auslagerungsbereich. Der Kern behält seine alte Partitionstabelle, bis sie "
            "nicht mehr benutzt werden.");
}

TEST(GermanFileKind, NamesLinksAndTheirTargets) {
  TFileLookup fifo;
  fifo.Kind = TFileKind::Fifo;
  EXPECT_EQ(GermanFileKind(fifo), "eine FIFO (benannte Pipe)");
  TFileLookup link;
  link.Kind = TFileKind::SymbolicLink;
  link.LinkText = "/dev/loop0";
  link.TargetKind = TFileKind::BlockDevice;
  EXPECT_EQ(GermanFileKind(link), "eine symbolische Verknüpfung auf /dev/loop0 (ein Blockgerät)");
  link.TargetKind = TFileKind::Missing;
  EXPECT_EQ(GermanFileKind(link),
            "eine symbolische Verknüpfung auf /dev/loop0 (die es nicht gibt)");
}

}  // namespace
}  // namespace veldor
