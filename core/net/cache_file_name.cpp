/*
 * Decides which names may become files in the download cache and what a JPEG is stored as; the
 * functions keep no state.
 */
#include "core/net/cache_file_name.h"

#include "stage/file_utils.h"

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        name.size() > stage::FileUtils::kMaxNameBytes)
        return false;
    // The explicit length 3 keeps the NUL in the search set; without it the literal would end
    // before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool isPlainPictureName(const std::string& fileTag, const std::string& fileExt) {
    return isPlainFileName(fileTag) && isPlainFileName(fileTag + fileExt) &&
           isPlainFileName(fileTag + ".jpg");
}

std::string withJpgExtension(const std::string& name) {
    if (name.size() < 4)
        return name + ".jpg";
    return name.substr(0, name.size() - 4) + ".jpg";
}

bool startsWithJpegMarker(const std::vector<char>& body) {
    return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0xFF &&
           static_cast<unsigned char>(body[1]) == 0xD8;
}
