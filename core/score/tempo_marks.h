#pragma once

namespace tinyxml2 {
class XMLElement;
}

// Tempo marks read as quarter notes a minute, rounded to a whole number (plus
// 0.5, truncated). A result that is not positive is no tempo.

// A sound's "tempo" attribute text.
int soundTempo(const char* tempoText);

// A metronome mark: its per-minute (a whole number) converted by its first
// beat unit and that unit's dots; a missing or unknown unit counts as a
// quarter. 0 without a per-minute.
int metronomeTempo(const tinyxml2::XMLElement* metronome);
