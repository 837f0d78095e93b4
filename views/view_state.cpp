/*
 * Holds the views' one state object, binds the public names to its members, and adds the reset to
 * the shell's program parts during static initialisation.
 */
#include "views/view_state.h"

#include <utility>

#include "shell/program.h"

namespace views {

namespace {

ViewState TheViewStateObject;

// True once ResetViewState is one of shell::ResetProgram's parts.
[[maybe_unused]] const bool kRegistered = shell::AddProgramPart(&ResetViewState);

}  // namespace

double& HelioZoom = TheViewStateObject.HelioZoom;
HorizonProfile& Horizon = TheViewStateObject.Horizon;
JupiterScene& Jupiter = TheViewStateObject.Jupiter;
BodyTable& BodyScreenX = TheViewStateObject.BodyScreenX;
BodyTable& BodyScreenY = TheViewStateObject.BodyScreenY;
BodyTable& SymbolCellX = TheViewStateObject.SymbolCellX;
BodyTable& SymbolCellY = TheViewStateObject.SymbolCellY;
std::array<platform::PixelImage, kSymbolBodies + 1>& SymbolBackground =
    TheViewStateObject.SymbolBackground;
std::array<bool, kSymbolBodies + 1>& SymbolDrawn = TheViewStateObject.SymbolDrawn;

ViewState& TheViewState() { return TheViewStateObject; }

// The fresh state is assigned in place, so the references above stay bound to live members; the
// old state is destroyed on return, after the new one is in.
void ResetViewState() { ViewState old = std::exchange(TheViewStateObject, ViewState{}); }

}  // namespace views
