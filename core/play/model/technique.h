#pragma once

#include <string>

// A note's playing technique as the play scene acts on it. Scores and the
// host name techniques in text ("WheelFinger"); the scene reads the text once.
enum class Technique { Plain, WheelFinger };

Technique techniqueOf(const std::string& mark);

// The sound a pluck makes, as the audio engine chooses its sample.
enum class SoundType { Pluck = 0, WheelFinger = 2 };
