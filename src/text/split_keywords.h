#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// Cuts a keyword list at every occurrence of `separator`. Spaces (the space
// character only) are stripped from both ends of the whole text and of every
// remainder, but a space directly before a separator stays in its piece. Empty
// pieces are dropped; order is kept. An empty separator yields the stripped text.
std::vector<std::string> split_keywords(std::string_view text, std::string_view separator);

}  // namespace kemo
