// DOS wildcard patterns on 8.3 names, and the DOS names of host file names.
#include "host/disk/dos_wildcard.h"

#include "host/disk/dos_case.h"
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

}  // namespace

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

bool MatchesFcbPattern(const std::string& fcbPattern, const std::string& name) {
  // "?" against the blank padding of the entry is what makes it match "none" at the end of
  // a part; a letter against padding fails.
  const std::string n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i) {
    if (fcbPattern[i] != '?' && fcbPattern[i] != n[i]) return false;
  }
  return true;
}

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

}  // namespace bv
