#pragma once

#include <filesystem>
#include <system_error>

namespace kemo {

// Creates `folder` and any missing parents with mode 0700 (the user's data is nobody
// else's business). A folder that exists already is left as it is. Returns false
// (with `error` set) when it cannot.
bool make_private_folder(const std::filesystem::path& folder, std::error_code& error);

}  // namespace kemo
