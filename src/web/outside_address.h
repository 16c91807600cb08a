#pragma once
// The address of a page as it may leave the program (for the desktop's browser). Pages of
// the service's applications are opened with the session id, the client key and the
// password digest in their addresses; those values stay inside the program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

// `address` without the query items that carry one of `secrets`: an item is left out when
// its text (percent-decoded, ASCII case ignored) holds a secret as a whole word, that is
// not next to another letter or digit. Nothing when a secret is elsewhere in the address
// (its host, path or fragment), where it cannot be taken out. Empty secrets are ignored.
std::optional<std::string> address_without_secrets(std::string_view address,
                                                   const std::vector<std::string>& secrets);

}  // namespace kemo
