#pragma once
// The reference server's administration, as the endurance run uses it: requests with
// this start's token, answers as JSON.
#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Client;
}

namespace kemo::endurance {

class Admin {
  public:
    Admin(std::uint16_t http_port, std::string token);
    ~Admin();

    // The answer's document; an empty object when the server did not answer.
    Json::Value post(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& form);
    Json::Value get(const std::string& path);
    // A member of /admin/stats; -1 when the server did not answer.
    std::int64_t stat(const char* name);

  private:
    std::unique_ptr<httplib::Client> http_;
    std::string token_;
};

}  // namespace kemo::endurance
