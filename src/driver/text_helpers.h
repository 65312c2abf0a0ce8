// Small text functions shared by the option parser, the path list and the
// area scan. Characters are bytes; only "a" to "z" have a case.
#ifndef ZORVANE_DRIVER_TEXT_HELPERS_H_
#define ZORVANE_DRIVER_TEXT_HELPERS_H_

#include <cstdint>
#include <string>

namespace zorvane {

std::string TOUPPER(std::string X);
// The first NUM characters of X.
std::string LEFT(const std::string& X, uint8_t NUM);
// X with a "\" at its end, unless X is empty, already ends in "\", or is full.
std::string FIX_PATH(std::string X);
// The extension (from the last "." on) of the last part of NAME, or "".
std::string EXTENSION(const std::string& NAME);

}  // namespace zorvane

#endif  // ZORVANE_DRIVER_TEXT_HELPERS_H_
