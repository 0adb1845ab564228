#pragma once

#include <string>
#include <vector>

namespace pipa::tools {

// The folder `pipa demo` writes to holds, besides what its user keeps there,
// the files of the last run, named in a manifest. A new run deletes only
// those, and never starts over demo-like files that no manifest names.
class DemoOutDir {
public:
    // The manifest's name inside the folder.
    static constexpr const char* kManifest = "demo-files.txt";

    // `dir` is absolute and ends with a separator.
    explicit DemoOutDir(std::string dir) : dir_(std::move(dir)) {}

    // A name a run writes in the folder: "app/" (the app's own folder),
    // "NN-STAGE.png", demo.wav, trace.jsonl or summary.txt.
    static bool isDemoName(const std::string& name);

    // The demo-like entries of the folder that the manifest does not name, as
    // "app/" or plain file names, sorted. A run must not start over them.
    std::vector<std::string> strangers() const;

    // Deletes what the manifest names (only demo names; any other line is
    // ignored) and starts a new manifest naming `names`, the files the coming
    // run writes before it writes them. False with `error` set when a file
    // could not be deleted or the manifest not written.
    bool startRun(const std::vector<std::string>& names, std::string& error) const;

private:
    std::vector<std::string> listed() const;

    std::string dir_;
};

}  // namespace pipa::tools
