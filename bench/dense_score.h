#pragma once

#include "stage/array.h"

// Four voices, a new chord every 1/15 s: one note starts in nearly every frame
// and all four strings keep shaking. The records go into `notes`.
void fillDenseScore(stage::Array* notes, int chords);
