/*
 * Decides which entries of an output folder a new run may delete, and deletes them. Both strangers
 * and startRun read the manifest afresh through listed, which passes on only demo names, so a
 * stray manifest line cannot get another file deleted. strangers has to be asked first, because
 * startRun replaces the manifest it compares with.
 */
#include "tools/demo_out_dir.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pipa::tools {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "07-home.png": two digits, a dash, a name without separators, ".png".
bool isStagePicture(const std::string& name) {
    // The length test comes first, as it guards the indexing. Digits, dash and ".png" make 7
    // characters, so "07-.png" fails and "07-a.png" passes.
    return name.size() > 7 && isDigit(name[0]) && isDigit(name[1]) && name[2] == '-' &&
           name.find('/') == std::string::npos && name.compare(name.size() - 4, 4, ".png") == 0;
}

}  // namespace

bool DemoOutDir::isDemoName(const std::string& name) {
    return name == "app/" || name == "demo.wav" || name == "trace.jsonl" || name == "summary.txt" ||
           isStagePicture(name);
}

std::vector<std::string> DemoOutDir::listed() const {
    std::vector<std::string> names;
    // Without a manifest the stream yields no lines and the list is empty, which makes every
    // demo-like entry a stranger.
    std::ifstream in(dir_ + kManifest);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (isDemoName(line))
            names.push_back(line);
    }
    return names;
}

std::vector<std::string> DemoOutDir::strangers() const {
    const std::vector<std::string> ours = listed();
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
        std::string name = entry.path().filename().string();
        if (name == "app")
            name = "app/";  // whatever it is: the run would write into it
        if (isDemoName(name) && std::find(ours.begin(), ours.end(), name) == ours.end())
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool DemoOutDir::startRun(const std::vector<std::string>& names, std::string& error) const {
    for (const std::string& name : listed()) {
        std::error_code failure;
        // Neither follows a link: the link itself goes. Only the app's folder
        // is removed with its contents.
        const std::string path = dir_ + (name == "app/" ? "app" : name);
        if (name == "app/")
            std::filesystem::remove_all(path, failure);
        else
            std::filesystem::remove(path, failure);
        // A file that is already gone sets no error, so names listed but never written pass. On a
        // real failure the old manifest is still in place and the next run can try again.
        if (failure) {
            error = "cannot delete " + path + " of an earlier run: " + failure.message();
            return false;
        }
    }
    std::ofstream out(dir_ + kManifest, std::ios::trunc);
    for (const std::string& name : names) out << name << '\n';
    out.flush();
    // Flushed before the test, since a full disk might otherwise show only when the stream closes,
    // unreported.
    if (!out) {
        error = "cannot write " + dir_ + kManifest;
        return false;
    }
    return true;
}

}  // namespace pipa::tools
