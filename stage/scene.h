#pragma once

#include "stage/node.h"

namespace stage {

// The root of what is shown; covers the window.
class Scene : public Node {
public:
    Scene() = default;
    static Scene* create();
    bool init() override;
};

// A node covering the window, for grouping and for taking input.
class Layer : public Node {
public:
    Layer() = default;
    static Layer* create();
    bool init() override;
};

}  // namespace stage
