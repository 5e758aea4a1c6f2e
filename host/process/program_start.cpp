#include "host/process/program_start.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bv {

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::vector<std::string> words;
  std::string word;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string FileArgument(const std::string& name) {
  return !name.empty() && name.front() == '-' ? "./" + name : name;
}

int StartErrorCode(int hostError) {
  switch (hostError) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return 2;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case E2BIG:
      return 10;
    case ENOEXEC:
    case ELIBBAD:
      return 11;
    case ENOSYS:  // what the host lacks is DOS's invalid function, not a refusal
    case EOPNOTSUPP:
      return 1;
    case ENOMEM:
    case EAGAIN:
    default:
      return 8;
  }
}

int CheckStartable(const std::string& hostPath) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return StartErrorCode(errno);
  if (!S_ISREG(st.st_mode)) return 5;
  if (access(hostPath.c_str(), X_OK) != 0) return StartErrorCode(errno);
  return 0;
}

namespace {

// Ignores SIGINT and SIGQUIT in this process while it waits for a child, and puts the
// previous dispositions back afterwards.
struct IgnoreInterrupts {
  struct sigaction oldInt, oldQuit;
  IgnoreInterrupts() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
  }
};

}  // namespace

int SpawnAndWait(const std::string& hostPath, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory) {
  if (int error = CheckStartable(hostPath)) return error;

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(hostPath.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child starts with the default handling of every signal this process catches and
  // with nothing blocked, whatever the terminal code has set up here.
  posix_spawnattr_t attr;
  if (int e = posix_spawnattr_init(&attr)) return StartErrorCode(e);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE, SIGTSTP, SIGCONT}) {
    sigaddset(&defaults, s);
  }
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // A DOS program inherits the current directory: the child starts in the host directory of
  // the DOS machine's current one, whatever directory this process was started from.
  posix_spawn_file_actions_t actions;
  if (int e = posix_spawn_file_actions_init(&actions)) {
    posix_spawnattr_destroy(&attr);
    return StartErrorCode(e);
  }
  if (!workingDirectory.empty()) {
    if (int e = posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str())) {
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attr);
      return StartErrorCode(e);
    }
  }

  IgnoreInterrupts quiet;
  pid_t pid;
  // posix_spawn (not posix_spawnp): the path is used as it is, no PATH search, and glibc
  // reports a failed exec (or change of directory) here rather than through the child's exit
  // status.
  int e = posix_spawn(&pid, hostPath.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (e != 0) return StartErrorCode(e);

  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;  // the child is gone either way
  }
  return 0;
}

}  // namespace bv
