/*
 * Reports what the running scene shows: as a PNG, as label texts or as picture positions. The PNG
 * is drawn by a renderer made for that one call, while the other two walk the node tree without
 * drawing. Both walks visit children with a negative z order first, then the node, then the other
 * children, and a hidden node leaves out everything below it.
 */
#include "stage/snapshot.h"

#include "stage/director.h"
#include "stage/label.h"
#include "stage/log.h"
#include "stage/png_writer.h"
#include "stage/renderer.h"
#include "stage/scene.h"
#include "stage/sprite.h"
#include "stage/texture.h"

namespace stage {

namespace {
void collectLabels(Node* node, std::vector<std::string>& texts) {
    if (!node->isVisible())
        return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Stops at the first child whose z order is not negative, so it counts on children sorted by z
    // order. The second loop goes on from the same i, so no child is visited twice.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectLabels(children[i], texts);
    if (auto* label = dynamic_cast<Label*>(node))
        texts.push_back(label->getString());
    for (; i < children.size(); ++i) collectLabels(children[i], texts);
}

bool showsPicture(Node* node, const std::string& fileName) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite == nullptr || sprite->getTexture() == nullptr)
        return false;
    const std::string& path = sprite->getTexture()->getPath();
    // The name must be the whole path or its tail after a slash: "button.png" fits "ui/button.png"
    // but not "ui/redbutton.png". The size test comes first, because the unsigned subtractions
    // would wrap for a shorter path.
    return path.size() >= fileName.size() &&
           path.compare(path.size() - fileName.size(), fileName.size(), fileName) == 0 &&
           (path.size() == fileName.size() || path[path.size() - fileName.size() - 1] == '/');
}

void collectPictures(Node* node, const std::string& fileName, std::vector<Vec2>& centres) {
    if (!node->isVisible())
        return;
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectPictures(children[i], fileName, centres);
    if (showsPicture(node, fileName)) {
        const Size& size = node->getContentSize();
        // The middle is taken in the node's own space and then converted, so that the transforms
        // above it count too.
        Vec2 middle = node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
        centres.push_back(Director::getInstance()->designPointToFrame(middle));
    }
    for (; i < children.size(); ++i) collectPictures(children[i], fileName, centres);
}
}  // namespace

std::vector<Vec2> visiblePictureCentres(const std::string& fileName) {
    std::vector<Vec2> centres;
    if (fileName.empty())
        return centres;
    if (Scene* scene = Director::getInstance()->getRunningScene())
        collectPictures(scene, fileName, centres);
    return centres;
}

bool writeSnapshot(const std::string& pngPath) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) {
        log("writeSnapshot: no running scene to show");
        return false;
    }
    Renderer renderer = Renderer::forDirector();
    // Opaque black, so places that no node covers come out black and not transparent.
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
