#pragma once

#include "stage/geometry.h"

// The look shared by the modal dialogs and overlays.
namespace dialog_look {
inline const stage::Color4B kDimColour{0, 0, 0, 190};
inline const stage::Color4B kTextColour{243, 223, 193, 255};
}  // namespace dialog_look
