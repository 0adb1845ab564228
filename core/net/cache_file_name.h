#pragma once

#include <string>
#include <vector>

// Names of files in the download cache (the writable directory).

// A name that stays inside the cache directory: not empty, not "." or "..", and
// without a path separator or a NUL.
bool isPlainFileName(const std::string& name);

// `name` with its last four characters (the extension, such as ".xml") replaced
// by ".jpg"; a name shorter than that gets ".jpg" appended.
std::string withJpgExtension(const std::string& name);

// Whether a downloaded body starts with the JPEG start-of-image marker 0xFF 0xD8.
bool startsWithJpegMarker(const std::vector<char>& body);
