#pragma once

#include <functional>
#include <string>

#include "hostsim/server/launcher/content_server_process.h"

namespace pipa::test {

// The content server of this test program over HTTP, started on first use.
hostsim::ContentServerProcess& contentServer();

// Runs engine frames (main-thread tasks included) until `done` holds; false if
// it still does not after a generous bound, so a broken path fails instead of hanging.
bool pumpUntil(const std::function<bool()>& done);
// Runs a few frames, for checks that something did not happen.
void pumpFrames(int frames);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace pipa::test
