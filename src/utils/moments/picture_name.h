#pragma once
// The file a saved picture gets. The client's save dialog proposes a name; it comes from
// outside, so only its own last component is kept, made a plain file name: no folder part,
// no drive, no "." or "..", no character a file name cannot hold, no device name. A name
// already taken in the folder gets " (2)", " (3)" … before its extension, so a save never
// meets the dialog's question whether to replace a file.

#include <optional>
#include <string>

#include "platform/clock.h"

namespace korvane::moments {

// The proposed name as a plain file name; empty when nothing usable is left of it.
std::string safe_picture_name(const std::string& proposed);

// A name for a picture whose proposed name was unusable: "图片_YYYYmmdd_HHMMSS.png".
std::string fallback_picture_name(const platform::LocalTime& now);

// The absolute, normalised image folder: the setting joined to the working directory,
// an absolute setting as it stands.
std::string image_folder_path(const std::string& setting);

// folder/name, or the first free "stem (n).ext" beside it; nothing when 999 are taken.
std::optional<std::string> free_picture_path(const std::string& folder, const std::string& name);

}  // namespace korvane::moments
