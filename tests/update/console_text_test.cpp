// The German words of the upgrade tool for what holds a disk, what uses it, and odd files.
#include "update/console_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace veldor {
namespace {

TEST(GermanHolder, SaysWhatIsKnown) {
  EXPECT_EQ(GermanHolder({false, 42, "sfdisk"}), "sfdisk (PID 42)");
  EXPECT_EQ(GermanHolder({false, 0, ""}), "einem anderen Programm");
  EXPECT_EQ(GermanHolder({true, 7, "qemu-system-i386"}),
            "qemu-system-i386 (PID 7), das QEMUs Sperren auf ihm hält");
  EXPECT_EQ(GermanHolder({true, 0, ""}), "einem Programm, das QEMUs Sperren auf ihm hält");
}

// Every failure to open the disk is one German line, the system's error numbers included; the
// English details of the disk layer never reach it.
TEST(GermanDiskOpenError, SaysEveryProblemInGerman) {
  const auto problem = [](TDiskProblem p) {
    TDiskOpenError e;
    e.Problem = p;
    return e;
  };
  TDiskOpenError missing = problem(TDiskProblem::CannotOpen);
  missing.Errno = ENOENT;
  EXPECT_EQ(GermanDiskOpenError("/nonexistent", missing),
            "Der Datenträger lässt sich nicht benutzen: /nonexistent: er lässt sich nicht öffnen: "
            "Datei oder Verzeichnis nicht gefunden");
  TDiskOpenError size = problem(TDiskProblem::SizeNotWholeSectors);
  size.Size = 1000;
  EXPECT_EQ(GermanDiskOpenError("d.img", size),
            "Der Datenträger lässt sich nicht benutzen: d.img: seine Größe (1000 Bytes) ist kein "
            "Vielfaches von 512 Bytes");
  TDiskOpenError geometry = problem(TDiskProblem::UnusableGeometry);
  geometry.Geometry = {0, 16, 63};
  EXPECT_EQ(GermanDiskOpenError("d.img", geometry),
            "Der Datenträger lässt sich nicht benutzen: d.img: die Geometrie 0,16,63 ist "
            "unbrauchbar: die Geometrie hat 0 Zylinder (aus der Größe geschätzt; mit --geometry "
            "Z,K,S angeben)");
  TDiskOpenError vhd = problem(TDiskProblem::VhdUnusable);
  vhd.Detail = "the checksum of the VHD footer is wrong (the image is damaged)";
  TDiskOpenError container = problem(TDiskProblem::ContainerRefused);
  container.Detail = "a qcow2 image; for a raw view use `qemu-img convert -O raw`";
  TDiskOpenError unknownErrno = problem(TDiskProblem::CannotRead);
  unknownErrno.Errno = 9999;
  for (const TDiskOpenError& e :
       {missing, size, geometry, vhd, container, unknownErrno, problem(TDiskProblem::Empty),
        problem(TDiskProblem::NotADiskFile), problem(TDiskProblem::CannotLock)}) {
    const std::string text = GermanDiskOpenError("d.img", e);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    for (const char* english : {"cannot", "the ", "disk", "image", "such", "No "})
      EXPECT_EQ(text.find(english), std::string::npos) << english;
  }
}

TEST(GermanGeometryFault, SaysWhatIsWrongInGerman) {
  EXPECT_EQ(GermanGeometryFault({1024, 0, 63}), "die Geometrie hat 0 Köpfe");
  EXPECT_EQ(GermanGeometryFault({1024, 16, 64}),
            "die Geometrie hat 64 Sektoren je Spur; eine BIOS-Adresse reicht höchstens bis 63");
  EXPECT_EQ(GermanGeometryFault({1024, 16, 63}), "");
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
