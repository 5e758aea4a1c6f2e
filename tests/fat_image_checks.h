// A FAT16 hard-disk image for the tests of programs on image drives (sfdisk's partition table,
// mkfs.fat's volume), and what independent tools find in it afterwards: fsck.fat's report,
// every file as mtools reads it out, and whether anything still holds the image's lock.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace bv::image {

// The partition's byte offset: sector 2048, where sfdisk puts it.
inline constexpr uint64_t kPartitionOffset = 2048 * 512;

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command with mtools reading no user configuration; its exit status, with its
// output in `output`.
inline int Shell(const std::string& command, std::string* output = nullptr) {
  const std::string full = "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 " + command + " 2>&1";
  FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  const int status = pclose(pipe);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// mtools' name of the image's volume.
inline std::string Volume(const std::string& image) {
  return Quoted(image + "@@" + std::to_string(kPartitionOffset));
}

// An 8 MB hard-disk image with one FAT16 partition and the directories given (mmd's names).
inline bool MakeHardDisk(const std::string& image, const std::vector<std::string>& directories) {
  std::string output;
  if (Shell("truncate -s 8M " + Quoted(image) + " && echo 'start=2048, type=6' | sfdisk -q " +
                Quoted(image) + " && mkfs.fat -F 16 -s 1 --offset 2048 " + Quoted(image) + " 7168",
            &output) != 0) {
    return false;
  }
  for (const std::string& directory : directories) {
    if (Shell("mmd -i " + Volume(image) + " " + Quoted("::" + directory)) != 0) return false;
  }
  return true;
}

// What fsck.fat -n reports beyond clusters that no file uses (and the free count FAT32 keeps
// beside them): "" when that is all.
inline std::string FsckBeyondLostClusters(const std::string& image) {
  const std::string volume = image + ".volume";
  if (Shell("dd status=none bs=512 skip=2048 if=" + Quoted(image) + " of=" + Quoted(volume)) != 0) {
    return "the partition could not be copied";
  }
  std::string output;
  const int status = Shell("fsck.fat -n " + Quoted(volume), &output);
  unlink(volume.c_str());
  if (status == 0) return "";
  std::istringstream lines(output);
  std::string line, beyond;
  while (std::getline(lines, line)) {
    if (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.rfind("Reclaimed ", 0) == 0 ||
        line.rfind("Free cluster summary", 0) == 0 || line == "Leaving filesystem unchanged." ||
        line.find(" files, ") != std::string::npos) {
      continue;
    }
    beyond += line + "\n";
  }
  return beyond;
}

// Every file of the image as mtools reads it, by its path ("TAV/TAV.CFG").
inline std::map<std::string, std::string> Files(const std::string& image) {
  std::map<std::string, std::string> files;
  const std::string out = image + ".files";
  std::filesystem::remove_all(out);
  std::filesystem::create_directory(out);
  if (Shell("mcopy -s -n -m -i " + Volume(image) + " '::*' " + Quoted(out + "/")) != 0) {
    files["(mcopy failed)"] = "";
  }
  for (const auto& e : std::filesystem::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().string().substr(out.size() + 1)] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove_all(out);
  return files;
}

// True when no program holds a lock on the image.
inline bool Unlocked(const std::string& image) {
  const int fd = open(image.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  const bool free = fcntl(fd, F_OFD_SETLK, &lock) == 0;
  close(fd);
  return free;
}

}  // namespace bv::image
