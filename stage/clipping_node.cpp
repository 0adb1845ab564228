/*
 * Draws a node's children through a mask made from a separate stencil node. The stencil is not one
 * of the children, so this class has to pass on entering and leaving the stage itself, whether the
 * stencil is set before or after the clipping node starts running. While visiting, the stencil is
 * drawn first to build the mask, then the ordinary node visit runs under it.
 */
#include "stage/clipping_node.h"

#include "stage/renderer.h"

namespace stage {

ClippingNode::~ClippingNode() {
    // Others may still hold the stencil, so releasing it alone would not take it off the stage.
    if (stencil_ != nullptr && stencil_->isRunning())
        stencil_->onExit();
    safeRelease(stencil_);
}

ClippingNode* ClippingNode::create() {
    return createWithInit<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = create();
    if (node != nullptr)
        node->setStencil(stencil);
    return node;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_)
        return;
    // The old stencil leaves the stage while its reference is still held; the assignment below may
    // destroy it.
    if (stencil_ != nullptr && stencil_->isRunning())
        stencil_->onExit();
    safeRetainAssign(stencil_, stencil);
    // The stencil's actions and schedules run while the clipping node is on stage.
    if (stencil_ != nullptr && isRunning())
        stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ != nullptr && !stencil_->isRunning())
        stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ != nullptr && stencil_->isRunning())
        stencil_->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform,
                         uint8_t parentOpacity) {
    if (!visible_)
        return;
    if (stencil_ == nullptr) {
        Node::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // The stencil has no parent to place it, so this node's own transform is applied here.
    // Node::visit below gets the parent's transform instead, as in the branch without a stencil.
    AffineTransform world = parentTransform * getNodeToParentTransform();
    renderer.beginStencil(alphaThreshold_);
    // Full opacity keeps a fading parent from lowering the stencil's alpha and so changing which
    // pixels pass the threshold.
    stencil_->visit(renderer, world, 255);
    renderer.endStencil(inverted_);
    Node::visit(renderer, parentTransform, parentOpacity);
    // Takes off the clip set up above, so that nodes drawn later are not masked by it.
    renderer.popClip();
}

}  // namespace stage
