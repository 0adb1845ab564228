#pragma once

#include <string>

#include "stage/http_client.h"
#include "stage/ref.h"

// Hears how an attachment download ended, on the main thread.
class AttachmentEngineDelegate {
public:
    // The file is at writable directory + `name`: the name asked for, or that
    // name with ".jpg" as its extension when the server sent a JPEG.
    virtual void onAttachmentSuccess(std::string name) = 0;
    virtual void onAttachmentFailed() = 0;

protected:
    ~AttachmentEngineDelegate() = default;
};

// Downloads attachments (the songs' score files) from the content server into the
// writable directory, under the caller's name, and answers from there next time.
class AttachmentEngine : public stage::Ref {
public:
    static AttachmentEngine* getInstance();

    void setDelegate(AttachmentEngineDelegate* delegate);
    void removeDelegate();
    AttachmentEngineDelegate* getDelegate() const { return noDelegate ? nullptr : delegate; }

    // Cached `name`, else "/attachment?id=" + id, sent at once with 15 s / 30 s time-outs.
    void getAttachment(const std::string& id, const std::string& name);
    // Cached `name` or its ".jpg" variant, else "...&size=" + size through the client's queue.
    void getAttachment(const std::string& id, const std::string& name, const std::string& size);
    // Cached `name`, else the complete `url`.
    void getAttachmentWithUrl(const std::string& url, const std::string& name);
    void removeAttachment(const std::string& name);

    static constexpr int kDefaultDownloadDeadline = 60;
    // Seconds one download may take in all, however steadily its bytes arrive.
    void setDownloadDeadline(int seconds) { downloadDeadline = seconds; }
    int getDownloadDeadline() const { return downloadDeadline; }

    void onGetAttachmentComplete(stage::HttpClient* client, stage::HttpResponse* response);

private:
    AttachmentEngine() = default;

    bool hasDelegate() const { return !noDelegate && delegate != nullptr; }
    void reportSuccess(const std::string& name);
    void reportFailure();
    // A name from outside becomes a path only when it stays in the cache directory.
    bool acceptName(const std::string& name);
    void download(const std::string& url, const std::string& name, bool immediate);

    bool noDelegate = false;
    AttachmentEngineDelegate* delegate = nullptr;
    int downloadDeadline = kDefaultDownloadDeadline;
    // The name of the latest request. One delegate hears one answer: a download
    // overtaken by a newer request still lands in the cache but reports nothing,
    // so a slow earlier song never answers for the one chosen after it.
    std::string latestName;
};
