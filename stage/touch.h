/*
 * Keeps a finger's id with its current, previous and starting positions, so that a handler can
 * measure both the latest step and the whole drag.
 */
#pragma once

#include "stage/geometry.h"
#include "stage/ref.h"

namespace stage {

// One finger on the screen, in design coordinates (origin bottom left).
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    // Saves the old position before overwriting it; start_ stays as constructed, however often the
    // finger moves.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    Touch(int id, const Vec2& location)
        : id_(id), location_(location), previous_(location), start_(location) {}
    int id_;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

}  // namespace stage
