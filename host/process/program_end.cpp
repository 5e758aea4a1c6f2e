#include "host/process/program_end.h"

#include <cstdio>
#include <string_view>

namespace bv {

void EndProgram(int code) { throw ProgramEnd{code}; }

void EndProgram(int code, const std::string& line) { throw ProgramEnd{code, line}; }

namespace {

// A call site's address: a stable 32-bit hash of its file name and line, so that the same
// failing call always reports the same SSSS:OOOO and two call sites rarely share one.
uint32_t SiteHash(const std::source_location& site) {
  uint32_t h = 2166136261u;
  std::string_view file = site.file_name();
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  for (char c : file) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  h = (h ^ site.line()) * 16777619u;
  return h;
}

RuntimeFailure FailureAt(int number, const std::source_location& site) {
  uint32_t h = SiteHash(site);
  return RuntimeFailure{number, static_cast<uint16_t>(h >> 16), static_cast<uint16_t>(h)};
}

}  // namespace

void RunError(int number, std::source_location site) { throw FailureAt(number, site); }

void RunError(int number, const std::string& detail, std::source_location site) {
  RuntimeFailure failure = FailureAt(number, site);
  failure.detail = detail;
  throw failure;
}

void Check(int dosResult, std::source_location site) {
  if (dosResult == 0) return;
  RuntimeFailure failure = FailureAt(dosResult, site);
  failure.dosResult = true;
  throw failure;
}

std::string RuntimeErrorLine(const RuntimeFailure& failure) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %d at %04X:%04X", failure.number, failure.segment,
                failure.offset);
  return text;
}

}  // namespace bv
