#pragma once

#include "stage/scene.h"

// The first scene: a splash with a progress line while the host loads the pipa
// samples, the privacy-agreement flow, then the hand-over to the play scene.
class LoadingScene : public stage::Layer {
public:
    static constexpr int kProgressLabelTag = 233;

    static stage::Scene* createScene();
    static LoadingScene* create();
    bool init() override;
    ~LoadingScene() override;

    virtual void addLoadingLayer();
    virtual void shouldGoToMain(float dt);
    virtual void onAgreementConfirm();

    float loadingTime = 0.0f;
};

// The loading scene that is alive, or none.
extern LoadingScene* currentLoadingScene;
