/*
 * Merges requests for the same picture into one download and gives access to the stored picture
 * files. downloadImage() adds a record per requester to infos; the first record for a picture also
 * registers an observer under its file tag and starts the request. The result message with that
 * tag reaches onDownloadImage(), which takes out the picture's records and posts a notice to each
 * requester. The file methods do not touch infos: they check the name, then work on the writable
 * directory or the texture cache.
 */
#include "core/net/image_engine.h"

#include <cstdio>
#include <vector>

#include "core/net/cache_file_name.h"
#include "core/net/picture_http_request.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/notification_center.h"

namespace {

// These keys are shared by the records, the incoming result message and the outgoing notices, so a
// change here must be matched by the sender and the requesters.
constexpr const char* kFileTag = "file_tag";
constexpr const char* kSceneTag = "scene_tag";
constexpr const char* kFileExt = "file_ext";
constexpr const char* kIsSuccess = "isSuccess";

stage::StringDictionary* recordAt(const stage::Array* infos, size_t index) {
    return infos->at<stage::StringDictionary>(index);
}

// Scene "shop" and picture "42" give "shop_42". Posting a notice and withdrawing an observer must
// build the same string, or the removal would miss its target.
std::string requesterMessage(const std::string& sceneTag, const std::string& fileTag) {
    return sceneTag + "_" + fileTag;
}

std::string cachePath(const std::string& name) {
    return stage::FileUtils::getInstance().getWritablePath() + name;
}

// A name from outside becomes a path only when it stays in the cache directory.
bool acceptName(const std::string& name) {
    if (isPlainFileName(name))
        return true;
    stage::log("ImageEngine: refusing the file name \"%s\"", name.c_str());
    return false;
}

}  // namespace

ImageEngine* ImageEngine::shareInstance() {
    static ImageEngine* engine = new ImageEngine();
    return engine;
}

ImageEngine::ImageEngine() : infos(stage::Array::create()) {
    // The engine's own reference keeps the array alive beyond the constructor; infos is used for
    // as long as the engine exists.
    infos->retain();
    initInfos();
}

void ImageEngine::initInfos() {
    infos->removeAllObjects();
}

void ImageEngine::downloadImage(const std::string& url, const std::string& fileTag,
                                const std::string& fileExt, const std::string& sceneTag,
                                const std::string& extra) {
    bool pending = false;
    for (size_t i = 0; i < infos->count(); ++i) {
        auto* record = recordAt(infos, i);
        if (record->valueForKey(kFileTag) != fileTag)
            continue;
        // The same scene asking again for a pending picture changes nothing, which keeps at most
        // one record per scene and picture.
        if (record->valueForKey(kSceneTag) == sceneTag)
            return;
        // Another scene is already waiting: this one gets a record with its own extension, but its
        // url and extra are not used.
        pending = true;
    }
    auto* record = stage::StringDictionary::create();
    record->setValue(kFileTag, fileTag);
    record->setValue(kSceneTag, sceneTag);
    record->setValue(kFileExt, fileExt);
    // Added before the request starts, so that an answer arriving during newGetRequest() already
    // finds its record.
    infos->addObject(record);
    if (pending)
        return;
    stage::NotificationCenter::getInstance().addObserver(
        this, [this](stage::Ref* result) { onDownloadImage(result); }, fileTag);
    PictureHttpRequest::sharedRequest()->newGetRequest(stage::StringObject::create(url), fileTag,
                                                       fileExt, extra);
}

void ImageEngine::onDownloadImage(stage::Ref* result) {
    auto* message = dynamic_cast<stage::StringDictionary*>(result);
    if (infos->empty() || message == nullptr)
        return;
    const std::string fileTag = message->valueForKey(kFileTag);
    const std::string isSuccess = message->valueForKey(kIsSuccess);

    // Take this picture's records out first: a requester told below may ask for
    // the picture again, and that must start a fresh download.
    std::vector<stage::StringDictionary*> finished;
    // The index advances only when nothing is removed, because a removal moves the next record
    // into position i.
    for (size_t i = 0; i < infos->count();) {
        auto* record = recordAt(infos, i);
        if (record->valueForKey(kFileTag) == fileTag) {
            // Removal drops the array's reference, so the record needs another one to survive
            // until its notice is posted; the last loop releases it.
            record->retain();
            finished.push_back(record);
            infos->removeObjectAtIndex(i);
        } else {
            ++i;
        }
    }
    auto& center = stage::NotificationCenter::getInstance();
    // Must come before the notices: a requester that asks again from its handler registers a new
    // observer under this tag, which a later removal would take away.
    center.removeObserver(this, fileTag);

    for (auto* record : finished) {
        auto* notice = stage::StringDictionary::create();
        notice->setValue(kFileTag, record->valueForKey(kFileTag));
        notice->setValue(kFileExt, record->valueForKey(kFileExt));
        notice->setValue(kSceneTag, record->valueForKey(kSceneTag));
        notice->setValue(kIsSuccess, isSuccess);
        center.postNotification(requesterMessage(record->valueForKey(kSceneTag), fileTag), notice);
    }
    for (auto* record : finished) record->release();
}

// Withdraws the scene's interest in all its pending pictures; nothing here cancels the transfers.
void ImageEngine::removeSceneInfos(const std::string& sceneTag, void* observer) {
    auto& center = stage::NotificationCenter::getInstance();
    for (size_t i = 0; i < infos->count();) {
        auto* record = recordAt(infos, i);
        if (record->valueForKey(kSceneTag) == sceneTag) {
            // Done while the record is still in the array, since the file tag is read from it and
            // removal may free it.
            center.removeObserver(observer,
                                  requesterMessage(sceneTag, record->valueForKey(kFileTag)));
            infos->removeObjectAtIndex(i);
        } else {
            ++i;
        }
    }
}

void ImageEngine::removeSceneOneInfo(const std::string& sceneTag, const std::string& fileTag,
                                     void* observer) {
    for (size_t i = 0; i < infos->count(); ++i) {
        auto* record = recordAt(infos, i);
        if (record->valueForKey(kSceneTag) == sceneTag &&
            record->valueForKey(kFileTag) == fileTag) {
            stage::NotificationCenter::getInstance().removeObserver(
                observer, requesterMessage(sceneTag, fileTag));
            infos->removeObjectAtIndex(i);
            // One match is enough, because downloadImage() does not add a second record for the
            // same pair.
            return;
        }
    }
}

bool ImageEngine::imageIsDownload(const std::string& name) {
    if (!acceptName(name))
        return false;
    FILE* file = std::fopen(cachePath(name).c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

// With both files present the .png wins. The tag is checked alone first, then again with each
// extension inside imageIsDownload().
std::string ImageEngine::cachedFileName(const std::string& fileTag) {
    if (!acceptName(fileTag))
        return {};
    for (const char* ext : {".png", ".jpg"}) {
        if (imageIsDownload(fileTag + ext))
            return fileTag + ext;
    }
    return {};
}

stage::Texture2D* ImageEngine::cachedTexture(const std::string& name) {
    if (!acceptName(name))
        return nullptr;
    return stage::TextureCache::getInstance().addImage(cachePath(name));
}

// Reads and decodes the file on each call, past the texture cache, unlike cachedTexture().
stage::Texture2D* ImageEngine::getFileTexture(const std::string& name) {
    if (!acceptName(name))
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!stage::FileUtils::getInstance().getDataFromFile(cachePath(name), bytes))
        return nullptr;
    stage::Texture2D* texture = stage::Texture2D::createWithImageData(bytes.data(), bytes.size());
    if (texture != nullptr)
        texture->retain();
    return texture;
}

int ImageEngine::removeFile(const std::string& name) {
    if (!acceptName(name))
        return 1;
    // The texture is keyed by the same full path that cachedTexture() uses. Without this step a
    // later call there could still return the deleted picture.
    stage::TextureCache::getInstance().removeTextureForKey(cachePath(name));
    return stage::FileUtils::getInstance().removeFile(cachePath(name)) ? 0 : 1;
}
