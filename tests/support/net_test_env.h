#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "hostsim/server/launcher/content_server_process.h"
#include "tests/support/temp_dir.h"

namespace pipa::test {

// The content server of this test program over HTTP, started on first use.
hostsim::ContentServerProcess& contentServer();

// The picture cache over a clean content server (counts, faults and
// favourites forgotten), writing to `writableDir`, with no pending download;
// false when the server is not up.
bool startPictureCache(const std::string& writableDir);
// Ends every transfer and forgets the pending downloads, so that nothing of one
// test reaches the next.
void endPictureCache();

// Runs engine frames (main-thread tasks included) until `done` holds; false if
// it still does not after a generous bound, so a broken path fails instead of hanging.
bool pumpUntil(const std::function<bool()>& done);
// Runs a few frames, for checks that something did not happen.
void pumpFrames(int frames);

bool fileExists(const std::string& path);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> filesIn(const std::string& dir);

// While it lives, every write that would take a file past `bytes` fails as on
// a full disk (EFBIG instead of the signal that would end the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace pipa::test
