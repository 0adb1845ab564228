#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace pipa::test {

// An X server of the test's own (Debian's Xvfb) with one screen, on a display
// number that Xvfb picks free itself, and the tools that act on it as a
// person would: xdotool for the mouse and keys, ImageMagick's import for
// what a window shows. The server ends with the object.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False, with the reason, when the server or a tool is not there.
    bool ready() const { return !name_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    // Runs a shell command line with DISPLAY naming this display (for it
    // alone); its exit status, with its stdout in `out` when given.
    int run(const std::string& command, std::string* out = nullptr) const;
    // Ends the server now.
    void stop();

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string whyNot_;
};

// Asks `condition` every 100 ms until it holds or `seconds` have passed.
bool eventually(double seconds, const std::function<bool()>& condition);

}  // namespace pipa::test
