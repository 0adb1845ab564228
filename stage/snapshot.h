#pragma once

#include <string>
#include <vector>

#include "stage/geometry.h"

namespace stage {

// Renders the running scene at the director's frame size and writes it as a
// PNG. False when there is no running scene or the file cannot be written.
bool writeSnapshot(const std::string& pngPath);

// Texts of the labels of the running scene that are shown (the label and every
// node above it visible), in draw order; empty texts included.
std::vector<std::string> visibleLabelTexts();

// Where the running scene shows a picture: the frame pixel (origin top left) at
// the middle of every shown sprite whose picture file is named `fileName`, in
// draw order, so the last one lies on top. A scripted user taps what it sees.
std::vector<Vec2> visiblePictureCentres(const std::string& fileName);

}  // namespace stage
