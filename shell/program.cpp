#include "shell/program.h"

#include <cstdlib>
#include <utility>

namespace shell {

namespace {

// The one program. The references below are bound to its members before any
// code runs (their addresses are constants); no start-up code reads them.
Program TheProgramObject;

// The resets AddProgramPart registered: wiring made at start, kept across resets.
constexpr int kMaxProgramParts = 8;
std::array<void (*)(), kMaxProgramParts> PartResets{};
int PartCount = 0;

}  // namespace

SkyState& Sky = TheProgramObject.Sky;
ScreenAreas& Areas = TheProgramObject.Areas;
astro::Ephemeris& Eph = TheProgramObject.Eph;
std::array<std::string, kChangedTextSlots + 1>& ChangedTextCache =
    TheProgramObject.ChangedTextCache;

Program& TheProgram() { return TheProgramObject; }

void ResetProgram() {
  Program old = std::exchange(TheProgramObject, Program{});
  for (int i = 0; i < PartCount; ++i) PartResets[static_cast<std::size_t>(i)]();
}

bool AddProgramPart(void (*reset)()) {
  if (PartCount == kMaxProgramParts) std::abort();  // a new part: raise kMaxProgramParts
  PartResets[static_cast<std::size_t>(PartCount++)] = reset;
  return true;
}

}  // namespace shell
