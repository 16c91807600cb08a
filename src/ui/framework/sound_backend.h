#pragma once
// What plays a sound for ArrivalSound: the desktop's sound service, or a stand-in in tests.
// Calls come from the sound's own thread only.

#include <string>

namespace kemo {

class SoundBackend {
  public:
    virtual ~SoundBackend() = default;
    // Starts the desktop sound theme's event `event_id`; false when the theme or the sound
    // service cannot play it.
    virtual bool play_event(const std::string& event_id) = 0;
    // Starts the sound file at `path`; false when it cannot be played.
    virtual bool play_file(const std::string& path) = 0;
};

}  // namespace kemo
