// Loop devices over image files for the tests that need a real block device (root only), and
// the shell commands that set them up.
#pragma once

#include <string>

namespace veldor::testing {

// What the command printed on standard output, trailing newlines and blanks removed.
std::string Shell(const std::string& command);

// A loop device attached by losetup over an image file, detached when the object goes (also
// when a test ends early). Attached() is false where none could be attached.
class TLoopDevice {
 public:
  // options: more losetup options, e.g. "-r" (read-only) or "-P" (scan its partitions).
  explicit TLoopDevice(const std::string& image, const std::string& options = "");
  ~TLoopDevice();
  TLoopDevice(const TLoopDevice&) = delete;
  TLoopDevice& operator=(const TLoopDevice&) = delete;

  bool Attached() const { return attached_; }
  // /dev/loopN, kept after Detach for the test's checks.
  const std::string& Path() const { return path_; }
  // Detaches it now, e.g. before the image is read back or removed.
  void Detach();

 private:
  std::string path_;
  bool attached_ = false;
};

}  // namespace veldor::testing
