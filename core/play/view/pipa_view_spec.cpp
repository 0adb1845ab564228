/*
 * Fixes the geometry of both views as constants, with segment heights chosen by position; the main
 * segments add up to 1257.8 plus the edge, the half view's to 809 plus the edge.
 */
#include "core/play/view/pipa_view_spec.h"

namespace {

float mainSegmentHeight(int p, float edge) {
    if (p == 0)
        return edge + 99.0f;
    if (p <= 2)
        return 99.0f;
    if (p <= 11)
        return 90.2f;
    return 149.0f;
}

float halfSegmentHeight(int p, float edge) {
    if (p == 0)
        return edge + 36.0f;
    if (p <= 5)
        return 24.0f;
    if (p == 6)
        return 36.0f;
    if (p <= 11)
        return 28.0f;
    if (p <= 28)
        return 22.0f;
    return 103.0f;
}

const PipaViewSpec kMain{13, {24, 110, 195, 283}, 12, 12, mainSegmentHeight};
// Shakes end at 28, one short of the open string's 29.
const PipaViewSpec kHalf{30, {-120, -35, 51, 138}, 28, 29, halfSegmentHeight};

}  // namespace

const PipaViewSpec& PipaViewSpec::main() {
    return kMain;
}

const PipaViewSpec& PipaViewSpec::half() {
    return kHalf;
}
