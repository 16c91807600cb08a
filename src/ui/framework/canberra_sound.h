#pragma once
// Sounds through libcanberra: theme events and files, played by the desktop's sound
// service (or ALSA). Both calls start the sound and return; libcanberra plays it on its
// own. The library is loaded and the context opened at the first sound, so a program that
// never plays one neither maps libcanberra nor talks to the sound service; without the
// library no sound plays.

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
    struct Library;
    // libcanberra, loaded once for the whole program; null when it is missing.
    static const Library* library();
    bool open();

    const Library* library_ = nullptr;
    ca_context* context_ = nullptr;
};

}  // namespace kemo
