/*
 * Turns the host's environment and arguments into their DOS forms and lets a program walk the
 * resulting block. The walk keeps only an index, in the caller's reader, so successive calls need
 * the same unchanged block. It starts with FirstEnvironmentString and goes on with
 * NextEnvironmentString until EnvironmentEnd is set.
 */
#include "host/process/environment_block.h"

namespace bv {

namespace {

constexpr size_t kEnvironmentStringLimit = 255;

std::string EnvironmentStringAt(const std::vector<std::string>& block, EnvironmentReader& reader) {
  std::string text;
  if (reader.position < block.size()) {
    text = block[reader.position].substr(0, kEnvironmentStringLimit);
    ++reader.position;
  }
  // Tested after the step: with two strings the first read leaves position 1 and false, the second
  // 2 and true. An empty block gives true at once.
  reader.EnvironmentEnd = reader.position >= block.size();
  return text;
}

}  // namespace

std::vector<std::string> DosEnvironmentBlock(char** hostEnviron, const DosDisk& disk,
                                             const std::vector<std::string>& pathFirst) {
  std::string first;
  for (const std::string& directory : pathFirst) {
    if (!first.empty()) first += ';';
    first += directory;
  }
  std::vector<std::string> block;
  bool hadPath = false;
  for (char** entry = hostEnviron; entry != nullptr && *entry != nullptr; ++entry) {
    std::string text = *entry;
    // Matches only at the start, so MYPATH=/x passes through unchanged.
    if (text.rfind("PATH=", 0) != 0) {
      block.push_back(text);
      continue;
    }
    hadPath = true;
    std::string dosPath = first;
    std::string value = text.substr(5);
    size_t start = 0;
    for (;;) {
      size_t colon = value.find(':', start);
      std::string directory =
          value.substr(start, colon == std::string::npos ? colon : colon - start);
      std::string dos = directory.empty() ? "" : disk.ToDosPath(directory);
      if (!dos.empty()) {
        if (!dosPath.empty()) dosPath += ';';
        dosPath += dos;
      }
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
    // Pushed even when no directory translates, so the entry keeps its place in the block as a
    // bare PATH=.
    block.push_back("PATH=" + dosPath);
  }
  if (!hadPath && !first.empty()) block.push_back("PATH=" + first);
  return block;
}

std::string CommandTailFromArgs(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  // The leading blank counts, which leaves 126 characters for the arguments.
  if (tail.size() > 127) tail.resize(127);
  return tail;
}

std::string FirstEnvironmentString(const std::vector<std::string>& block,
                                   EnvironmentReader& reader) {
  reader.position = 0;
  return EnvironmentStringAt(block, reader);
}

std::string NextEnvironmentString(const std::vector<std::string>& block,
                                  EnvironmentReader& reader) {
  return EnvironmentStringAt(block, reader);
}

}  // namespace bv
