// Whole files as bytes, for tests that prepare an image file or look at what was written.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace veldor::testing {

// Every byte of the file; empty when it cannot be read.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file made anew with exactly these bytes.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// size bytes of the file from offset, read without the rest of it (an image may be large and
// sparse); zeros where the file ends before.
inline std::vector<uint8_t> ReadFileAt(const std::string& path, uint64_t offset, size_t size) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(offset));
  std::vector<char> bytes(size);
  in.read(bytes.data(), std::streamsize(size));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The bytes over the file's own from offset; the rest of the file stays as it is.
inline void WriteFileAt(const std::string& path, uint64_t offset,
                        const std::vector<uint8_t>& bytes) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(std::streamoff(offset));
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace veldor::testing
