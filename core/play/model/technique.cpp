/*
 * Matches the technique text exactly; other text, empty included, is Plain.
 */
#include "core/play/model/technique.h"

Technique techniqueOf(const std::string& mark) {
    return mark == "WheelFinger" ? Technique::WheelFinger : Technique::Plain;
}
