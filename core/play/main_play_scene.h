#pragma once

#include "stage/scene.h"

// The one scene of the app after start-up: home screen, the pipa, playing and
// practice.
class MainPlayScene : public stage::Scene {
public:
    static MainPlayScene* createScene();
    static MainPlayScene* create();
    bool init() override;
};

// Set once the play scene's set-up has begun; never cleared.
extern MainPlayScene* currentPlayScene;
