#include "ui/framework/canberra_sound.h"

#include <canberra.h>

namespace kemo {

CanberraSound::~CanberraSound() {
    if (context_ != nullptr) ca_context_destroy(context_);
}

bool CanberraSound::open() {
    if (context_ != nullptr) return true;
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        return false;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Tarvo", CA_PROP_APPLICATION_ID,
                            "kemo-client", nullptr);
    if (ca_context_open(context_) != CA_SUCCESS) {
        // No sound service now; the next sound tries again.
        ca_context_destroy(context_);
        context_ = nullptr;
        return false;
    }
    return true;
}

bool CanberraSound::play_event(const std::string& event_id) {
    if (!open()) return false;
    return ca_context_play(context_, 0, CA_PROP_EVENT_ID, event_id.c_str(),
                           CA_PROP_EVENT_DESCRIPTION, "新信息", nullptr) == CA_SUCCESS;
}

bool CanberraSound::play_file(const std::string& path) {
    if (!open()) return false;
    return ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, path.c_str(),
                           CA_PROP_EVENT_DESCRIPTION, "新信息", CA_PROP_CANBERRA_CACHE_CONTROL,
                           "volatile", nullptr) == CA_SUCCESS;
}

}  // namespace kemo
