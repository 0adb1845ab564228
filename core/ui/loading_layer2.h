#pragma once

#include <string>

#include "stage/scene.h"

namespace stage {
class Label;
}

// The modal overlay over the play scene while a song or the technique samples
// load: a message that callers replace with progress texts, and the host's tip.
class LoadingLayer2 : public stage::Layer {
public:
    static LoadingLayer2* create();
    bool init() override;

    // Builds the overlay; called once after creation.
    virtual void show(const std::string& tip);
    // Replaces the message; nothing happens before show().
    virtual void updateContent(const std::string& text);
    stage::Label* getContentLabel() const { return contentLabel; }

private:
    stage::Label* contentLabel = nullptr;  // a grandchild once shown
};
