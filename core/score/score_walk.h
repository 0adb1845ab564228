#pragma once

namespace tinyxml2 {
class XMLElement;
}
namespace stage {
class Array;
}

// Appends a SongBook record to `notes` for every note and rest of every "part"
// child of `root`, timed in seconds, in document order (not yet sorted).
void walkScoreParts(const tinyxml2::XMLElement* root, stage::Array* notes);
