#pragma once

#include <string>

#include "stage/array.h"
#include "stage/ref.h"
#include "stage/string_object.h"
#include "stage/texture.h"

// The pending picture downloads: a picture wanted by several views at once is
// fetched once, and a view that goes away can withdraw its interest. Names and
// tags that would reach outside the cache directory (see cache_file_name.h) are
// refused with a log line: nothing is read, written or removed for them, and a
// download of such a tag fails at once.
class ImageEngine : public stage::Ref {
public:
    static ImageEngine* shareInstance();

    void initInfos();
    // Registers the requester (sceneTag) for the picture (fileTag) and starts the
    // download unless one of that picture is already pending.
    void downloadImage(const std::string& url, const std::string& fileTag,
                       const std::string& fileExt, const std::string& sceneTag,
                       const std::string& extra);
    // Observer of the download's result message; tells every requester of the
    // picture through "<sceneTag>_<fileTag>".
    void onDownloadImage(stage::Ref* result);
    void removeSceneInfos(const std::string& sceneTag, void* observer);
    void removeSceneOneInfo(const std::string& sceneTag, const std::string& fileTag,
                            void* observer);

    bool imageIsDownload(const std::string& name);
    // The cached file of a picture: fileTag + ".png", else fileTag + ".jpg" (a
    // JPEG body is stored under that name); empty when neither is there.
    std::string cachedFileName(const std::string& fileTag);
    // The cached file `name` through the engine's texture cache, which keeps
    // it; nullptr when missing or not a picture.
    stage::Texture2D* cachedTexture(const std::string& name);
    // A texture of writable directory + `name`, with one reference that the
    // caller owns and must release; nullptr when missing or not a picture.
    stage::Texture2D* getFileTexture(const std::string& name);
    // 0 when writable directory + `name` was deleted.
    int removeFile(const std::string& name);

    // The pending download records, in order (StringDictionary each).
    const stage::Array* getInfos() const { return infos; }

private:
    ImageEngine();

    stage::Array* infos;
};
