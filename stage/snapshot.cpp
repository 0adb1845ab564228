#include "stage/snapshot.h"

#include "stage/director.h"
#include "stage/label.h"
#include "stage/log.h"
#include "stage/png_writer.h"
#include "stage/renderer.h"
#include "stage/scene.h"

namespace stage {

namespace {
void collectLabels(Node* node, std::vector<std::string>& texts) {
    if (!node->isVisible())
        return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectLabels(children[i], texts);
    if (auto* label = dynamic_cast<Label*>(node))
        texts.push_back(label->getString());
    for (; i < children.size(); ++i) collectLabels(children[i], texts);
}
}  // namespace

bool writeSnapshot(const std::string& pngPath) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        log("writeSnapshot: no running scene to show");
        return false;
    }
    Renderer renderer = Renderer::forDirector();
    renderer.clear(Color4B(0, 0, 0, 255));
    renderer.render(scene);
    if (!writePng(pngPath, renderer.width(), renderer.height(), renderer.pixels())) {
        log("writeSnapshot: cannot write %s", pngPath.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> visibleLabelTexts() {
    std::vector<std::string> texts;
    if (Scene* scene = Director::getInstance()->getRunningScene())
        collectLabels(scene, texts);
    return texts;
}

}  // namespace stage
