// The driver of a design's kit compiled in the page: for each drink given,
// one argument of steps each, a line of JSON, {"steps": ..., "answer": ...},
// the answer the kit linked with it gives. Compiled once, at build time;
// each compile in the page links it with the design's library and kit, and
// with served_kit.cpp, which names the design's kit.
#include <cstdio>
#include <string>

#include "menu/answer.h"
#include "menu/json.h"
#include "web/compile/served_kit.h"

// No calls are recorded here.
void brewmenu::recordCalls(Phase /*phase*/) {}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const brewmenu::Answer answer =
        brewmenu::serveSteps(&brewmenu::servedByKit, argv[i], 1);
    const std::string line = R"({"steps": )" + brewmenu::quoted(argv[i]) +
                             R"(, "answer": )" + brewmenu::toJson(answer) +
                             "}\n";
    if (std::fputs(line.c_str(), stdout) == EOF) {
      return 1;
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
