// DOS wildcard patterns on 8.3 names and the directory search (find first / find next) that
// uses them. A host name that is not a valid 8.3 name is invisible here, as it would be to a
// DOS program.
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "host/disk/dos_case.h"
#include "host/disk/dos_disk.h"

namespace bv {

namespace {

// Letters, digits, the punctuation DOS allows, and the bytes of code page 437 above 127.
bool DosNameCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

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

}  // namespace

std::string DosNameOfHostName(const std::string& hostName) {
  size_t point = hostName.find('.');
  std::string name = hostName.substr(0, point);
  std::string extension = point == std::string::npos ? "" : hostName.substr(point + 1);
  if (name.empty() || name.size() > 8) return "";
  if (point != std::string::npos && (extension.empty() || extension.size() > 3)) return "";
  for (char c : name + extension) {
    if (!DosNameCharacter(c)) return "";
  }
  if (HoldsUtf8Sequence(hostName)) return "";
  return DosUpper(hostName);
}

bool MatchesDosPattern(const std::string& pattern, const std::string& name) {
  // "?" against the blank padding of the entry is what makes it match "none" at the end of
  // a part; a letter against padding fails.
  std::string p = FcbForm(pattern);
  std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

int DosDisk::FindFirst(const std::string& pattern, uint8_t attributeMask, FindState* state,
                       FindEntry* entry) const {
  Note(Operation::kSearch, pattern);
  state->matches.clear();
  state->next = 0;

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

  const uint8_t restricted = attr::kHidden | attr::kSystem | attr::kDirectory;
  auto wanted = [&](uint8_t attributes) { return (attributes & restricted & ~attributeMask) == 0; };

  // One DOS name per host name, case variants folded: the host name in capitals wins, else
  // the first in sorted order, as path resolution picks them.
  std::map<std::string, std::string> hostNameOf;
  if (DIR* dir = opendir(r.hostPath.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string host = e->d_name;
      if (host == "." || host == "..") continue;
      std::string dos = DosNameOfHostName(host);
      if (dos.empty()) continue;
      auto it = hostNameOf.find(dos);
      if (it == hostNameOf.end()) {
        hostNameOf[dos] = host;
      } else if (it->second != dos && (host == dos || host < it->second)) {
        it->second = host;
      }
    }
    closedir(dir);
  }

  bool keepsDos = KeepsDosAttributes(r.hostPath);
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
      if (wanted(e.attributes)) state->matches.push_back(e);
    }
  }
  for (const auto& [dos, host] : hostNameOf) {
    if (!MatchesDosPattern(name, dos)) continue;
    FindEntry e;
    if (HostEntryInfo(HostJoin(r.hostPath, host), keepsDos, &e) != 0) continue;
    if (!wanted(e.attributes)) continue;
    e.name = dos;
    state->matches.push_back(e);
  }
  return FindNext(state, entry);
}

int DosDisk::FindNext(FindState* state, FindEntry* entry) const {
  if (state->next >= state->matches.size()) return 18;
  *entry = state->matches[state->next++];
  return 0;
}

}  // namespace bv
