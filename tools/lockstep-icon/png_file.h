// An RGBA picture written as a PNG file, whole or not at all.
#pragma once
#include <string>

#include "program_icon.h"

// Writes the picture to a file beside hostPath, then puts it in hostPath's place, so a
// failed write leaves nothing behind and an earlier file as it was. False with a reason.
bool WriteRgbaPng(const std::string& hostPath, const RgbaPicture& picture, std::string& error);
