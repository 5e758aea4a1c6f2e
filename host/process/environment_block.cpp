#include "host/process/environment_block.h"

namespace bv {

std::vector<std::string> DosEnvironmentBlock(char** hostEnviron, const DosDisk& disk) {
  std::vector<std::string> block;
  if (hostEnviron == nullptr) return block;
  for (char** entry = hostEnviron; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("PATH=", 0) != 0) {
      block.push_back(text);
      continue;
    }
    std::string dosPath;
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
    block.push_back("PATH=" + dosPath);
  }
  return block;
}

std::string CommandTailFromArgs(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  if (tail.size() > 127) tail.resize(127);
  return tail;
}

}  // namespace bv
