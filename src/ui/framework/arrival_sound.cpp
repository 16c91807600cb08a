/*
 * Plays the arrival sound on a thread of its own. play() raises a flag under the mutex and wakes
 * run(), which clears the flag and calls play_now() with the mutex released, so callers do not
 * wait for the backend. The theme event is tried first, then a WAV file that wav_file() finds or
 * writes once.
 */
#include "ui/framework/arrival_sound.h"

#include <unistd.h>

#include <QFile>
#include <cstdlib>
#include <filesystem>

#include "platform/install_layout.h"
#include "platform/user_folders.h"
#include "ui/framework/canberra_sound.h"

namespace kemo {

ArrivalSound::ArrivalSound(std::unique_ptr<SoundBackend> backend)
    : backend_(backend != nullptr ? std::move(backend) : std::make_unique<CanberraSound>()) {}

ArrivalSound::~ArrivalSound() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Not joinable when play() was never called. After the join nothing else uses wav_path_, so it
    // can be read here without the lock.
    if (thread_.joinable()) thread_.join();
    if (!wav_path_.empty()) ::unlink(wav_path_.c_str());
}

void ArrivalSound::play() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // A flag, not a count: three calls during one sound lead to one more pass, and handled_
        // grows by 2 for the four calls.
        pending_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

int ArrivalSound::handled() const {
    std::lock_guard lock(mutex_);
    return handled_;
}

int ArrivalSound::fallbacks() const {
    std::lock_guard lock(mutex_);
    return fallbacks_;
}

QByteArray ArrivalSound::bundled_wav() {
    QFile file(QString::fromLatin1(kBundledWav));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ArrivalSound::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        // Stopping wins over a waiting request, which is then dropped.
        if (stopping_) break;
        // Cleared before the sound starts, so a play() that comes during it asks for another pass.
        pending_ = false;
        lock.unlock();
        play_now();
        lock.lock();
    }
    lock.unlock();
    // The sound service's connection belongs to this thread.
    backend_.reset();
}

void ArrivalSound::play_now() {
    bool fell_back = false;
    if (!backend_->play_event(kEventId)) {
        fell_back = true;
        if (const std::string& file = wav_file(); !file.empty()) backend_->play_file(file);
    }
    std::lock_guard lock(mutex_);
    ++handled_;
    if (fell_back) ++fallbacks_;
}

const std::string& ArrivalSound::wav_file() {
    if (!wav_path_.empty()) return wav_path_;
    // An installed program plays the file it ships; the build tree writes out its own.
    if (installed_wav_.empty())
        installed_wav_ = shipped_file(program_folder(), kSoundFile).string();
    if (!installed_wav_.empty()) return installed_wav_;
    const QByteArray bytes = bundled_wav();
    if (bytes.isEmpty()) return wav_path_;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    std::string name = (folder / "kemo-notify-XXXXXX.wav").string();
    // The 4 is the length of ".wav", which must follow the six X; the call writes the chosen name
    // back into `name`.
    const int fd = ::mkstemps(name.data(), 4);  // private to the user (0600)
    if (fd < 0) return wav_path_;
    bool written = true;
    // write() may take fewer bytes than asked: of 10000, a first call that takes 4096 leaves 5904
    // for the next.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n <= 0) {
            written = false;
            break;
        }
        done += n;
    }
    ::close(fd);
    if (written) {
        wav_path_ = std::move(name);
    } else {
        ::unlink(name.c_str());
    }
    return wav_path_;
}

}  // namespace kemo
