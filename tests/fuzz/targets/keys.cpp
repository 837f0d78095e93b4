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
    switch (step.kind) {
      case platform::KeyScriptStep::Kind::Keys:
        if (step.codes.empty() || step.codes.size() > 2) std::abort();
        if (step.codes.size() == 2 && step.codes[0] != 0) std::abort();
        break;
      case platform::KeyScriptStep::Kind::Snapshot:
        if (step.file.empty()) std::abort();
        break;
      case platform::KeyScriptStep::Kind::Wait:
        if (step.wait_ms < 0) std::abort();
        break;
    }
  }
  std::vector<platform::KeyScriptStep> again;
  std::string error_again;
  if (!platform::ParseKeyScript(script, again, error_again) || again != steps) std::abort();
  return 0;
}
