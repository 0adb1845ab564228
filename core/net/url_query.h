#pragma once

#include <string>

// A query value with every byte other than letters, digits and "-._~" written
// as %XX, so an outside value cannot add parameters or change the path.
std::string percentEncodeQueryValue(const std::string& value);
