// Where the build put the programs and their expected output files.
#include "programs.h"

#include "process.h"

namespace brewtest {

const std::vector<Program>& programs() {
  static const std::vector<Program> all{
      {"brewstack", BREWSTACK_PATH, BREWSTACK_FAILALLOC_PATH,
       readFile(EXPECTED_DIR "/brewstack.stdout"),
       readFile(EXPECTED_DIR "/brewstack.flushes")},
      {"brewswitch", BREWSWITCH_PATH, BREWSWITCH_FAILALLOC_PATH,
       readFile(EXPECTED_DIR "/brewswitch.stdout"),
       readFile(EXPECTED_DIR "/brewswitch.flushes")},
  };
  return all;
}

std::string programName(const Program& program) { return program.name; }

void PrintTo(const Program& program, std::ostream* out) {
  *out << program.name;
}

}  // namespace brewtest
