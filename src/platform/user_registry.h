#pragma once
// The per-user "registry" the client writes its install folder to: an INI file in the
// user's configuration folder, one section per key ("Software\KemoClient" is kept as
// the section "[software.kemoclient]").

#include <filesystem>
#include <optional>
#include <string>

namespace kemo {

class UserRegistry {
  public:
    explicit UserRegistry(std::filesystem::path file) : file_(std::move(file)) {}
    // The registry of this user: client_config_folder()/registry.ini.
    static UserRegistry for_current_user();

    // Sets one string value, keeping every other entry; false when the file cannot be
    // written (an unreadable or malformed file is replaced).
    bool set_value(const std::string& key, const std::string& name, const std::string& value);
    std::optional<std::string> value(const std::string& key, const std::string& name) const;

  private:
    std::filesystem::path file_;
};

}  // namespace kemo
