// Makes the README's pictures from TAV's own screens: TAV runs in-process on a virtual DOS
// machine over a fresh demo machine, scripted keys bring it to each screen, and the screen
// grid as it stands when the keys run out is written as SVG.
//
//     bv-screenshots MAKE-DEMO-MACHINE DIST-DIRECTORY OUTPUT-DIRECTORY
//
// (tools/screenshots runs it with the build's programs and doc/screens/.)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "activate/tav.h"
#include "doc/grid_svg.h"
#include "host/process/program_end.h"
#include "host/virtual_host.h"
#include "startup/startup.h"

namespace fs = std::filesystem;

namespace {

struct Scene {
  const char* file;
  // Prepares the machine (its drive C: as a host directory) and scripts the keys.
  std::function<void(const fs::path& c, bv::VirtualHost& host)> prepare;
};

std::string Quote(const std::string& word) {
  std::string out = "'";
  for (char ch : word) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// Runs TAV on a fresh demo machine until the script has no key left, and writes the screen.
bool Shoot(const Scene& scene, const std::string& maker, const std::string& dist,
           const fs::path& machine, const fs::path& output) {
  const std::string command =
      Quote(maker) + " " + Quote(machine.string()) + " " + Quote(dist) + " >/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bv-screenshots: %s failed\n", command.c_str());
    return false;
  }
  const fs::path c = machine / "c";
  bv::VirtualHost host("C=" + c.string(), (c / "TAV").string());
  host.SetEnvironment({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS;C:\\TAV"});
  scene.prepare(c, host);
  bv::Tav tav(host);
  try {
    bv::RunTav(tav);
    std::fprintf(stderr, "bv-screenshots: %s: TAV ended before the keys ran out\n", scene.file);
    return false;
  } catch (const bv::KeyScriptExhausted&) {
    // The screen the scene was made for.
  } catch (...) {
    std::fprintf(stderr, "bv-screenshots: %s: TAV ended before the keys ran out\n", scene.file);
    return false;
  }
  std::ofstream out(output / scene.file, std::ios::binary | std::ios::trunc);
  out << bv::SvgOfGrid(*host.Grid());
  out.close();
  if (!out) {
    std::fprintf(stderr, "bv-screenshots: cannot write %s\n", (output / scene.file).c_str());
    return false;
  }
  std::printf("%s\n", (output / scene.file).c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MAKE-DEMO-MACHINE DIST-DIRECTORY OUTPUT-DIRECTORY\n", argv[0]);
    return 64;
  }
  const Scene scenes[] = {
      {"main-screen.svg", [](const fs::path&, bv::VirtualHost& host) { host.PushNoKey(20); }},
      // F1 adds a configuration: its dialog with a description being typed.
      {"add-dialog.svg",
       [](const fs::path&, bv::VirtualHost& host) {
         host.PushKey(bv::Extended(bv::scan::kF1));
         host.PushKeys("Music - Sound Blaster and MIDI");
       }},
      // The root AUTOEXEC.BAT changed by hand, then Enter on WORK: the warning and the menu.
      {"reconciliation-menu.svg",
       [](const fs::path& c, bv::VirtualHost& host) {
         fs::permissions(c / "AUTOEXEC.BAT", fs::perms::owner_write, fs::perm_options::add);
         std::ofstream(c / "AUTOEXEC.BAT", std::ios::app) << "C:\\UTILS\\NC.EXE\r\n";
         host.PushKey(bv::Extended(bv::scan::kDown));
         host.PushKey(bv::Ordinary(13));
       }},
  };
  const fs::path output = argv[3];
  const fs::path machine =
      fs::temp_directory_path() / ("bv-screenshots-" + std::to_string(getpid()));
  std::error_code error;
  fs::create_directories(output, error);
  bool ok = true;
  for (const Scene& scene : scenes) ok = Shoot(scene, argv[1], argv[2], machine, output) && ok;
  fs::remove_all(machine, error);
  return ok ? 0 : 1;
}
