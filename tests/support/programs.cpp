// Where the build put the programs, and their expected output files.
#include "programs.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brewtest {

const std::vector<Program>& programs() {
  static const std::vector<Program> all{
      {"brewstack", BREWSTACK_PATH, BREWSTACK_FAILALLOC_PATH,
       readFile(EXPECTED_DIR "/seven_orders.stdout"),
       readFile(EXPECTED_DIR "/seven_orders.flushes"),
       "Welcome to Brimwell Coffee!\n"},
      {"brewswitch", BREWSWITCH_PATH, BREWSWITCH_FAILALLOC_PATH,
       readFile(EXPECTED_DIR "/flagged_espresso.stdout"),
       readFile(EXPECTED_DIR "/flagged_espresso.flushes"), ""},
      {"brewvalue", BREWVALUE_PATH, BREWVALUE_FAILALLOC_PATH,
       readFile(EXPECTED_DIR "/seven_orders.stdout"),
       readFile(EXPECTED_DIR "/seven_orders.flushes"),
       "Welcome to Brimwell Coffee!\n"},
      {"brewtype", BREWTYPE_PATH, BREWTYPE_FAILALLOC_PATH,
       readFile(EXPECTED_DIR "/seven_orders.stdout"),
       readFile(EXPECTED_DIR "/seven_orders.flushes"),
       "Welcome to Brimwell Coffee!\n"},
  };
  return all;
}

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string flushPoints(const std::vector<std::string>& writes) {
  std::string points;
  std::size_t line = 0;
  for (const std::string& write : writes) {
    for (const char c : write) {
      line += c == '\n' ? 1 : 0;
    }
    const bool midLine = !write.empty() && write.back() != '\n';
    points += std::to_string(midLine ? line + 1 : line);
    points += midLine ? "+\n" : "\n";
  }
  return points;
}

}  // namespace brewtest
