#pragma once

#include <string>
#include <vector>

namespace stage {

// Renders the running scene at the director's frame size and writes it as a
// PNG. False when there is no running scene or the file cannot be written.
bool writeSnapshot(const std::string& pngPath);

// Texts of the labels of the running scene that are shown (the label and every
// node above it visible), in draw order; empty texts included.
std::vector<std::string> visibleLabelTexts();

}  // namespace stage
