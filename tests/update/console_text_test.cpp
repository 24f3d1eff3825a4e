// The German words of the upgrade tool for what holds a disk, what uses it, and odd files.
#include "update/console_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <vector>

namespace veldor {
namespace {

TDiskOpenError problem(TDiskProblem p) {
  TDiskOpenError e;
  e.Problem = p;
  return e;
}

// One value for every way the VHD reader and the container check refuse a disk.
std::vector<TDiskOpenError> VhdAndContainerRefusals() {
  std::vector<TDiskOpenError> all;
  for (int f = 1; f <= static_cast<int>(kLastVhdFault); ++f) {
    TDiskOpenError e = problem(TDiskProblem::VhdUnusable);
    e.Vhd = {static_cast<TVhdFault>(f), 1000};
    all.push_back(e);
  }
  for (int f = 1; f <= static_cast<int>(kLastRefusedFormat); ++f) {
    TDiskOpenError e = problem(TDiskProblem::ContainerRefused);
    e.Container = static_cast<TRefusedFormat>(f);
    all.push_back(e);
  }
  return all;
}

TEST(GermanHolder, SaysWhatIsKnown) {
  EXPECT_EQ(GermanHolder({false, 42, "sfdisk"}), "sfdisk (PID 42)");
  EXPECT_EQ(GermanHolder({false, 0, ""}), "einem anderen Programm");
  EXPECT_EQ(GermanHolder({true, 7, "qemu-system-i386"}),
            "qemu-system-i386 (PID 7), das QEMUs Sperren auf ihm hält");
  EXPECT_EQ(GermanHolder({true, 0, ""}), "einem Programm, das QEMUs Sperren auf ihm hält");
}

// Every failure to open the disk is one German line, the system's error numbers included; the
// English details of the disk layer never reach it, nor its notice of a geometry cut.
TEST(GermanDiskOpenError, SaysEveryProblemInGerman) {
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
  vhd.Vhd = {TVhdFault::FooterChecksum};
  EXPECT_EQ(GermanDiskOpenError("d.vhd", vhd),
            "Der Datenträger lässt sich nicht benutzen: d.vhd: die Prüfsumme der Fußzeile des "
            "VHD-Abbilds stimmt nicht (das Abbild ist beschädigt)");
  TDiskOpenError container = problem(TDiskProblem::ContainerRefused);
  container.Container = TRefusedFormat::Qcow2;
  EXPECT_EQ(GermanDiskOpenError("pc.img", container),
            "Der Datenträger lässt sich nicht benutzen: pc.img: er ist ein qcow2-Abbild, kein "
            "rohes, VHD- oder HDI-Abbild; er wurde nicht verändert. Eine rohe Ansicht erhalten Sie "
            "mit qemu-img convert -O raw pc.img roh.img oder mit qemu-storage-daemon und --export "
            "type=fuse");
  TDiskOpenError unknownErrno = problem(TDiskProblem::CannotRead);
  unknownErrno.Errno = 9999;
  std::vector<TDiskOpenError> all = {missing,
                                     size,
                                     geometry,
                                     unknownErrno,
                                     problem(TDiskProblem::Empty),
                                     problem(TDiskProblem::NotADiskFile),
                                     problem(TDiskProblem::CannotLock)};
  const std::vector<TDiskOpenError> refusals = VhdAndContainerRefusals();
  all.insert(all.end(), refusals.begin(), refusals.end());
  std::vector<std::string> texts;
  for (const TDiskOpenError& e : all) texts.push_back(GermanDiskOpenError("d.img", e));
  // The notice that an image's recorded geometry was cut to the disk, too.
  texts.push_back(GermanGeometryCut({{700, 4, 17}, 603}));
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    for (const char* english : {"cannot", "the ", "disk", "image", "such", "No ", "file", "footer",
                                "header", "block", "table", "sector", "untouched"})
      EXPECT_EQ(text.find(english), std::string::npos) << english;
  }
}

// Each way the VHD reader and the container check refuse a disk has its own sentence; none is
// the general line for a VHD image or a container without a known fault.
TEST(GermanDiskOpenError, NamesEachVhdFaultAndEachRefusedFormat) {
  std::set<std::string> texts = {
      GermanDiskOpenError("d.img", problem(TDiskProblem::VhdUnusable)),
      GermanDiskOpenError("d.img", problem(TDiskProblem::ContainerRefused))};
  for (const TDiskOpenError& e : VhdAndContainerRefusals()) {
    const std::string text = GermanDiskOpenError("d.img", e);
    EXPECT_TRUE(texts.insert(text).second) << "said twice: " << text;
  }
  TDiskOpenError block = problem(TDiskProblem::VhdUnusable);
  block.Vhd = {TVhdFault::BlockOutside, 12};
  EXPECT_EQ(GermanDiskOpenError("d.vhd", block),
            "Der Datenträger lässt sich nicht benutzen: d.vhd: Block 12 des VHD-Abbilds liegt "
            "außerhalb der Datei");
  TDiskOpenError type = problem(TDiskProblem::VhdUnusable);
  type.Vhd = {TVhdFault::UnknownDiskType, 7};
  EXPECT_NE(GermanDiskOpenError("d.vhd", type).find("des unbekannten Festplattentyps 7"),
            std::string::npos);
}

TEST(GermanGeometryFault, SaysWhatIsWrongInGerman) {
  EXPECT_EQ(GermanGeometryFault({1024, 0, 63}), "die Geometrie hat 0 Köpfe");
  EXPECT_EQ(GermanGeometryFault({1024, 16, 64}),
            "die Geometrie hat 64 Sektoren je Spur; eine BIOS-Adresse reicht höchstens bis 63");
  EXPECT_EQ(GermanGeometryFault({1024, 16, 63}), "");
}

// A given geometry may address the disk's sectors or fewer, never more; the text says how far
// the disk reaches.
TEST(GermanGeometryOverrun, AcceptsAGeometryUpToTheDiskSizeAndSaysHowFarBeyondItReaches) {
  EXPECT_EQ(GermanGeometryOverrun("d.img", {80, 16, 63}, 80 * 1008), "");
  EXPECT_EQ(GermanGeometryOverrun("d.img", {79, 16, 63}, 80 * 1008), "");
  EXPECT_EQ(GermanGeometryOverrun("d.img", {1000, 16, 63}, 80000),
            "die Geometrie 1000,16,63 spricht 1008000 Sektoren an, der Datenträger d.img hat aber "
            "nur 80000 (höchstens 79 Zylinder mit 16 Köpfen und 63 Sektoren je Spur)");
  EXPECT_NE(GermanGeometryOverrun("d.img", {81, 16, 63}, 80 * 1008), "") << "one cylinder more";
  // Products beyond 32 bits are not wrapped.
  EXPECT_NE(GermanGeometryOverrun("d.img", {1024, 256, 63}, 16515072 - 1), "");
  EXPECT_EQ(GermanGeometryOverrun("d.img", {1024, 256, 63}, 16515072), "");
}

TEST(GermanGeometryCut, NamesTheRecordedGeometryAndTheCylindersUsed) {
  EXPECT_EQ(GermanGeometryCut({{700, 4, 17}, 603}),
            "die Geometrie, die das Abbild angibt (700,4,17), reicht über den Datenträger hinaus, "
            "der 603 Zylinder fasst; benutzt werden 603");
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
