#pragma once
// Sounds through libcanberra: theme events and files, played by the desktop's sound
// service (or ALSA). Both calls start the sound and return; libcanberra plays it on its
// own. The context is opened at the first sound, so a program that never plays one never
// talks to the sound service.

#include "ui/framework/sound_backend.h"

struct ca_context;

namespace kemo {

class CanberraSound : public SoundBackend {
  public:
    CanberraSound() = default;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;
    ~CanberraSound() override;

    bool play_event(const std::string& event_id) override;
    bool play_file(const std::string& path) override;

  private:
    bool open();

    ca_context* context_ = nullptr;
};

}  // namespace kemo
