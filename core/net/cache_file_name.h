#pragma once

#include <string>
#include <vector>

// Names of files in the download cache (the writable directory).

// A name that stays inside the cache directory and can be a file there: not
// empty, not "." or "..", without a path separator or a NUL, and no longer than
// the filesystem allows one name to be.
bool isPlainFileName(const std::string& name);

// A picture is stored as its file tag + its extension, or + ".jpg" for a JPEG
// body: true when the tag and both names are plain file names.
bool isPlainPictureName(const std::string& fileTag, const std::string& fileExt);

// `name` with its last four characters (the extension, such as ".xml") replaced
// by ".jpg"; a name shorter than that gets ".jpg" appended.
std::string withJpgExtension(const std::string& name);

// Whether a downloaded body starts with the JPEG start-of-image marker 0xFF 0xD8.
bool startsWithJpegMarker(const std::vector<char>& body);
