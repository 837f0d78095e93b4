// Fuzz target: arbitrary bytes as a key script. Parsing must end with either
// steps or a message, never both kinds of result mixed: on success every step
// is well formed (a key of one code, or of 0 and an extended code; a snapshot
// with a file name; a wait of no negative time), on failure the message is
// not empty. Parsing is repeatable: the same text gives the same steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<platform::KeyScriptStep> steps;
  std::string error;
  const bool ok = platform::ParseKeyScript(script, steps, error);
  if (!ok) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const platform::KeyScriptStep& step : steps) {
    switch (step.Kind) {
      case platform::KeyScriptStep::Kind::kKeys:
        if (step.Codes.empty() || step.Codes.size() > 2) std::abort();
        if (step.Codes.size() == 2 && step.Codes[0] != 0) std::abort();
        break;
      case platform::KeyScriptStep::Kind::kSnapshot:
        if (step.File.empty()) std::abort();
        break;
      case platform::KeyScriptStep::Kind::kWait:
        if (step.WaitMs < 0) std::abort();
        break;
    }
  }
  std::vector<platform::KeyScriptStep> again;
  std::string error_again;
  if (!platform::ParseKeyScript(script, again, error_again) || again != steps) std::abort();
  return 0;
}
