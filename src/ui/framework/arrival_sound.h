#pragma once
// The sound of a live search hit: the desktop sound theme's "message-new-instant" event,
// or, when the theme or the sound service cannot play it, the program's own short WAV.
// play() only hands the request to the sound's own thread and returns, so a slow or
// missing sound service never holds up the window; requests that arrive while one waits
// are merged into it, so a burst of hits sounds once.

#include <QByteArray>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ui/framework/sound_backend.h"

namespace kemo {

class ArrivalSound {
  public:
    static constexpr const char* kEventId = "message-new-instant";
    // The bundled sound in the resources.
    static constexpr const char* kBundledWav = ":/skin/notify.wav";
    // The same sound as an installed program ships it, below its shared data folder.
    static constexpr const char* kSoundFile = "sounds/notify.wav";

    // `backend` (null: libcanberra) is used only on the sound's thread.
    explicit ArrivalSound(std::unique_ptr<SoundBackend> backend = nullptr);
    ArrivalSound(const ArrivalSound&) = delete;
    ArrivalSound& operator=(const ArrivalSound&) = delete;
    // Stops the thread and waits for it; removes the WAV copy.
    ~ArrivalSound();

    void play();

    // Requests handled so far, and how many of them fell back to the bundled WAV.
    int handled() const;
    int fallbacks() const;

    // The bytes of the bundled WAV file.
    static QByteArray bundled_wav();

  private:
    void run();
    void play_now();
    // A private file holding the bundled WAV (libcanberra plays files by name); written
    // at the first fallback. Empty when it cannot be written.
    const std::string& wav_file();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    int handled_ = 0;
    int fallbacks_ = 0;
    std::unique_ptr<SoundBackend> backend_;
    std::string wav_path_;       // touched by the sound's thread only, until it is joined
    std::string installed_wav_;  // as wav_path_; never removed
    std::thread thread_;         // started by the first play()
};

}  // namespace kemo
