#include "tools/score_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/score/music_xml_parser.h"
#include "stage/read_only_file.h"

namespace pipa::tools {

namespace {

std::string overTheLimit(const std::string& size, size_t limit) {
    return "too large to be a score (" + size + ", over the " + std::to_string(limit) +
           " bytes the reader takes)";
}

std::string openingProblemOfAnySize(const stage::ReadOnlyFile& file) {
    if (file.notRegular())
        return "not a regular file";
    if (!file.isOpen())
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    return "";
}

// Opens the file the way the reader does; empty when it opened.
std::string openingProblem(const stage::ReadOnlyFile& file) {
    if (std::string problem = openingProblemOfAnySize(file); !problem.empty())
        return problem;
    const size_t limit = MusicXMLParser::getInstance()->getMaxScoreBytes();
    if (static_cast<unsigned long long>(file.size()) > limit)
        return overTheLimit(std::to_string(file.size()) + " bytes", limit);
    return "";
}

}  // namespace

namespace {

// What the path's status tells before anything is opened; empty when it names
// a regular file.
std::string statusRefusal(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "a folder, not a file";
    // A pipe is not even opened: opening it could wait for a writer.
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    return "";
}

}  // namespace

std::string scoreFileRefusal(const std::string& path) {
    if (std::string refusal = statusRefusal(path); !refusal.empty())
        return refusal;
    errno = 0;
    stage::ReadOnlyFile file(path);
    return openingProblem(file);
}

std::string inputFileRefusal(const std::string& path) {
    if (std::string refusal = statusRefusal(path); !refusal.empty())
        return refusal;
    errno = 0;
    stage::ReadOnlyFile file(path);
    return openingProblemOfAnySize(file);
}

bool readScoreFileBytes(const std::string& path, std::vector<uint8_t>& bytes,
                        std::string& problem) {
    bytes.clear();
    errno = 0;
    stage::ReadOnlyFile file(path);
    problem = openingProblem(file);
    if (!problem.empty())
        return false;
    // One byte past the limit tells a file that grew since it was opened.
    const size_t limit = MusicXMLParser::getInstance()->getMaxScoreBytes();
    if (!file.readAll(bytes, limit < SIZE_MAX ? limit + 1 : limit)) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (bytes.size() > limit) {
        problem = overTheLimit("grown since it was opened", limit);
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace pipa::tools
