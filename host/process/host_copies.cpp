#include "host/process/host_copies.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "host/process/failure_detail.h"
#include "host/process/program_end.h"

namespace bv {

namespace {

// Holds the signals that end the program back for its lifetime; one that came meanwhile
// arrives when it ends, once the work directory is gone.
class HeldEndingSignals {
 public:
  HeldEndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  ~HeldEndingSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldEndingSignals(const HeldEndingSignals&) = delete;
  HeldEndingSignals& operator=(const HeldEndingSignals&) = delete;

 private:
  sigset_t before_;
};

// The private directory of the copies: made on first need, 0700, and removed with all that
// the program left in it (an editor's backup or swap file), unless a copy in it could not be
// written back.
class WorkDirectory {
 public:
  WorkDirectory() = default;
  ~WorkDirectory() {
    if (path_.empty() || keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);  // links inside are removed, not followed
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::string& Path() {
    if (path_.empty()) {
      const char* tmp = getenv("TMPDIR");
      std::string pattern = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
      pattern += "/bootvane-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) {
        RunError(errno == ENOSPC ? kDiskWriteError : kAccessDenied,
                 "making a directory for the host copies in " +
                     pattern.substr(0, pattern.size() - 16) + ": " + strerror(errno));
      }
      path_ = pattern;
    }
    return path_;
  }
  bool Made() const { return !path_.empty(); }
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// The last name of a DOS path as the path spells it; a final point (no extension) goes.
std::string BareName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.size() > 1 && name.back() == '.') name.pop_back();
  return name;
}

bool IsBareName(const std::string& word) { return word.find_first_of("\\/:") == std::string::npos; }

struct HostCopy {
  std::string dosPath;
  std::string hostPath;
  std::vector<uint8_t> bytes;  // as the file held them when the copy was made
};

void WriteHostCopy(const std::string& hostPath, const std::vector<uint8_t>& bytes, bool readOnly) {
  const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      readOnly ? 0400 : 0600);
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  const int error = fd < 0 || done < bytes.size() ? errno : 0;
  if (fd >= 0 && close(fd) != 0 && error == 0) {
    RunError(kDiskWriteError, "writing the host copy " + hostPath + ": " + strerror(errno));
  }
  if (fd < 0 || done < bytes.size()) {
    RunError(error == ENOSPC ? kDiskWriteError : kAccessDenied,
             "writing the host copy " + hostPath + ": " + strerror(error));
  }
}

// What the copy holds now; false when the program removed it (or left something else there).
bool ReadHostCopy(const std::string& hostPath, std::vector<uint8_t>* bytes) {
  bytes->clear();
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      RunError(kDiskReadError, "reading the host copy " + hostPath + ": " + strerror(error));
    }
    if (got == 0) break;
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  close(fd);
  return true;
}

}  // namespace

int RunOnHostCopies(DosDisk& disk, const std::vector<std::string>& words,
                    const StartProgram& start) {
  auto onImage = [&](const std::string& word) {
    return disk.OnImageDrive(word) && disk.FileExists(word);
  };
  const bool currentOnImage = disk.OnImageDrive(disk.CurrentDirectory());
  // Where no image is involved the program runs as it always has, the signals untouched.
  std::optional<HeldEndingSignals> held;
  if (currentOnImage || std::any_of(words.begin(), words.end(), onImage)) held.emplace();
  WorkDirectory work;
  std::vector<HostCopy> copies;
  std::vector<std::string> arguments = words;
  for (std::string& word : arguments) {
    if (!onImage(word)) continue;
    HostCopy copy;
    copy.dosPath = word;
    Check(disk.ReadFile(word, &copy.bytes));
    uint8_t attributes = 0;
    Check(disk.GetAttributes(word, &attributes));
    // Two files of one name get directories of their own below the first.
    std::string directory = work.Path();
    const std::string name = BareName(word);
    int same = 0;
    for (const HostCopy& other : copies)
      same += strcasecmp(BareName(other.dosPath).c_str(), name.c_str()) == 0 ? 1 : 0;
    if (same > 0) {
      directory += "/" + std::to_string(same + 1);
      if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        RunError(kAccessDenied, "making the directory " + directory + ": " + strerror(errno));
      }
    }
    copy.hostPath = directory + "/" + name;
    WriteHostCopy(copy.hostPath, copy.bytes, (attributes & attr::kReadOnly) != 0);
    if (!IsBareName(word) || same > 0) word = copy.hostPath;
    copies.push_back(std::move(copy));
  }

  // A DOS program inherits the current directory; one inside an image has no host directory,
  // so the program starts among the copies.
  std::string directory;
  if (currentOnImage) {
    directory = work.Path();
  } else if (disk.ToHostPath(disk.CurrentDirectory(), &directory) != 0) {
    directory.clear();
  }
  const int result = start(arguments, directory);

  for (const HostCopy& copy : copies) {
    std::vector<uint8_t> now;
    if (!ReadHostCopy(copy.hostPath, &now) || now == copy.bytes) continue;
    if (int error = disk.ReplaceFile(copy.dosPath, now)) {
      work.Keep();
      RunError(error,
               FailureDetail(disk, error) + " (the edited copy stays in " + copy.hostPath + ")");
    }
  }
  return result;
}

}  // namespace bv
