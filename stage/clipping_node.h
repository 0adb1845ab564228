#pragma once

#include "stage/node.h"

namespace stage {

// Shows its children only where its stencil node draws (or, inverted, only
// where it does not). With an alpha threshold below 1, only stencil pixels
// whose alpha exceeds it count; at 1 (the default) the stencil's whole shape
// counts. The stencil is drawn in the clipping node's space and never shown.
class ClippingNode : public Node {
public:
    ClippingNode() = default;
    ~ClippingNode() override;
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               uint8_t parentOpacity) override;

private:
    Node* stencil_ = nullptr;  // retained
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
};

}  // namespace stage
