// DOS wildcard patterns on 8.3 names and the directory search (find first / find next) that
// uses them. A host name that is not a valid 8.3 name is invisible here, as it would be to a
// DOS program.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/disk/dos_case.h"
#include "host/disk/dos_disk.h"
#include "host/disk/fat/fat_layout.h"

namespace bv {

namespace {

// True when the name holds a UTF-8 sequence of more than one byte: a name a Linux program
// gave ("café"), not one a DOS program could type.
bool HoldsUtf8Sequence(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto lead = static_cast<unsigned char>(name[i]);
    const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xC2 && lead <= 0xDF ? 2
                                                         : 0;
    if (length == 0 || i + length > name.size()) continue;
    bool sequence = true;
    for (size_t k = 1; k < length; ++k) {
      sequence = sequence && (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
    }
    if (sequence) return true;
  }
  return false;
}

// The 11 characters of a name or a pattern as the directory entry holds them: the name part
// padded with blanks to 8, the extension padded to 3; in a pattern "*" fills the rest of its
// part with "?". Characters beyond 8 (or 3) are dropped, as DOS drops them.
std::string FcbForm(const std::string& text) {
  std::string fcb(11, ' ');
  if (text == "." || text == "..") {
    fcb.replace(0, text.size(), text);
    return fcb;
  }
  size_t pos = 0;
  size_t slot = 0;
  for (; pos < text.size() && text[pos] != '.'; ++pos) {
    if (text[pos] == '*') {
      while (slot < 8) fcb[slot++] = '?';
      break;
    }
    if (slot < 8) fcb[slot++] = DosUpper(text[pos]);
  }
  pos = text.find('.', pos);
  if (pos == std::string::npos) return fcb;
  slot = 8;
  for (++pos; pos < text.size() && text[pos] != '.'; ++pos) {
    if (text[pos] == '*') {
      while (slot < 11) fcb[slot++] = '?';
      break;
    }
    if (slot < 11) fcb[slot++] = DosUpper(text[pos]);
  }
  return fcb;
}

// Ordinary files always; hidden, system and directories only when the mask asks for them.
bool WantedByMask(uint8_t attributes, uint8_t mask) {
  const uint8_t restricted = attr::kHidden | attr::kSystem | attr::kDirectory;
  return (attributes & restricted & ~mask) == 0;
}

bool MatchesFcbPattern(const std::string& fcbPattern, const std::string& name) {
  // "?" against the blank padding of the entry is what makes it match "none" at the end of
  // a part; a letter against padding fails.
  const std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i) {
    if (fcbPattern[i] != '?' && fcbPattern[i] != n[i]) return false;
  }
  return true;
}

// DOS names hold ASCII letters only, so capitals are made without the locale's help (a
// directory of 100 000 names is sorted with some two million comparisons).
inline int AsciiCapital(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Compares two host names as their DOS names (in capitals) compare.
int CompareFolded(const char* x, const char* y) {
  for (;; ++x, ++y) {
    const int a = AsciiCapital(static_cast<unsigned char>(*x));
    const int b = AsciiCapital(static_cast<unsigned char>(*y));
    if (a != b || a == 0) return a - b;
  }
}

bool HasSmallLetter(const char* name) {
  for (; *name != '\0'; ++name) {
    if (*name >= 'a' && *name <= 'z') return true;
  }
  return false;
}

}  // namespace

std::string DosNameOfHostName(const std::string& hostName) {
  size_t point = hostName.find('.');
  std::string name = hostName.substr(0, point);
  std::string extension = point == std::string::npos ? "" : hostName.substr(point + 1);
  // A host name ending in a point has no DOS form (DOS would read it as the name without).
  if (point != std::string::npos && extension.empty()) return "";
  if (!IsShortName(name, extension)) return "";
  if (HoldsUtf8Sequence(hostName)) return "";
  return DosUpper(hostName);
}

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  return MatchesFcbPattern(FcbForm(pattern), name);
}

int DosDisk::FindFirst(const std::string& pattern, uint8_t attributeMask, FindState* state,
                       FindEntry* entry) const {
  Note(Operation::kSearch, pattern);
  state->matches.clear();
  state->next = 0;
  state->hostNames.clear();
  state->order.clear();
  state->nextName = 0;
  if (state->directoryFd >= 0) close(state->directoryFd);
  state->directoryFd = -1;

  size_t cut = pattern.find_last_of("\\/");
  std::string directory, name;
  if (cut != std::string::npos) {
    directory = pattern.substr(0, cut + 1);
    name = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    directory = pattern.substr(0, 2);
    name = pattern.substr(2);
  } else {
    name = pattern;
  }
  Resolved r;
  if (Resolve(directory, &r) != 0 || !r.exists || !r.isDirectory) return 3;
  // There are no volume labels here, and a search for the label alone finds nothing else.
  if (name.empty()) return 18;
  if (r.image != nullptr) {
    if (int error = ImageFindFirst(r, name, attributeMask, state)) return error;
    return FindNext(state, entry);
  }
  if (attributeMask == attr::kVolume) return 18;

  state->attributeMask = attributeMask;
  bool keepsDos = KeepsDosAttributes(r.hostPath);
  state->keepsDosAttributes = keepsDos;
  if (!r.components.empty()) {
    // A subdirectory lists itself and its parent first.
    std::string parent = r.hostPath.substr(0, r.hostPath.find_last_of('/'));
    for (const char* own : {".", ".."}) {
      if (!MatchesDosPattern(name, own)) continue;
      FindEntry e;
      if (HostEntryInfo(own[1] == '\0' ? r.hostPath : (parent.empty() ? "/" : parent), keepsDos,
                        &e) != 0) {
        continue;
      }
      e.attributes &= static_cast<uint8_t>(~(attr::kHidden | attr::kSystem));
      e.name = own;
      if (WantedByMask(e.attributes, attributeMask)) state->matches.push_back(e);
    }
  }

  // The host names whose DOS names match, packed; the directory stays open for FindNext.
  state->directoryPath = r.hostPath;
  state->directoryFd = open(r.hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = state->directoryFd < 0 ? nullptr : fdopendir(dup(state->directoryFd));
  if (dir != nullptr) {
    const std::string fcbPattern = FcbForm(name);
    while (dirent* e = readdir(dir)) {
      const char* host = e->d_name;
      if (std::strcmp(host, ".") == 0 || std::strcmp(host, "..") == 0) continue;
      const std::string dos = DosNameOfHostName(host);
      if (dos.empty() || !MatchesFcbPattern(fcbPattern, dos)) continue;
      state->order.push_back(static_cast<uint32_t>(state->hostNames.size()));
      state->hostNames.append(host);
      state->hostNames.push_back('\0');
    }
    closedir(dir);
  }
  // In the order of the DOS names; of host names that differ only in case one DOS name is
  // seen: the host name in capitals, else the first in sorted order, as path resolution
  // picks them.
  const char* pool = state->hostNames.data();
  auto before = [pool](uint32_t a, uint32_t b) {
    const char* x = pool + a;
    const char* y = pool + b;
    if (int c = CompareFolded(x, y)) return c < 0;
    const bool xCapitals = !HasSmallLetter(x), yCapitals = !HasSmallLetter(y);
    if (xCapitals != yCapitals) return xCapitals;
    return std::strcmp(x, y) < 0;
  };
  std::sort(state->order.begin(), state->order.end(), before);
  auto same = [pool](uint32_t a, uint32_t b) { return CompareFolded(pool + a, pool + b) == 0; };
  state->order.erase(std::unique(state->order.begin(), state->order.end(), same),
                     state->order.end());
  state->order.shrink_to_fit();
  return FindNext(state, entry);
}

int DosDisk::FindNext(FindState* state, FindEntry* entry) const {
  if (state->next < state->matches.size()) {
    *entry = state->matches[state->next++];
    return 0;
  }
  while (state->nextName < state->order.size()) {
    const char* host = state->hostNames.data() + state->order[state->nextName++];
    FindEntry e;
    // A name gone since the search began is passed over.
    if (HostEntryInfoAt(state->directoryFd, state->directoryPath, host, state->keepsDosAttributes,
                        &e) != 0) {
      continue;
    }
    if (!WantedByMask(e.attributes, state->attributeMask)) continue;
    e.name = DosNameOfHostName(host);
    *entry = std::move(e);
    return 0;
  }
  return 18;
}

FindState::~FindState() {
  if (directoryFd >= 0) close(directoryFd);
}

}  // namespace bv
