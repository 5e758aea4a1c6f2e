// Writes the distributed data files TAV.CF_ and TAV.DA_ into the directory given as the only
// argument. Part of the build, not of either program: it runs on the build host and writes
// host files directly.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "store/distribution_data.h"

namespace {

bool WriteWhole(const std::string& path, const uint8_t* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-dist-data: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string directory = argv[1];
  auto setup = bv::DistributedSetupRecord();
  std::vector<uint8_t> list = bv::DistributedConfigList();
  bool ok = WriteWhole(directory + "/TAV.CF_", setup.data(), setup.size()) &&
            WriteWhole(directory + "/TAV.DA_", list.data(), list.size());
  return ok ? 0 : 1;
}
