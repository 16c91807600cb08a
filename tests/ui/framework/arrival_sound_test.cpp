// The arrival sound: play() hands the request to the sound's thread and returns even while
// the sound service is stuck; requests made meanwhile are merged; when the theme has no
// sound the bundled WAV is played from a private file that goes with the object.

#include "ui/framework/arrival_sound.h"

#include <QFile>
#include <QtTest>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "test_main.h"

using namespace kemo;

namespace {

// What the stand-in sound service saw; it can be held inside play_event.
struct ServiceLog {
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;         // play_event waits while this is set
    bool theme_has_it = true;  // play_event's answer
    int inside = 0;            // calls of play_event that have begun
    std::vector<std::string> calls;
    std::string file_path;
    QByteArray file_bytes;

    void release() {
        {
            std::lock_guard lock(mutex);
            hold = false;
        }
        changed.notify_all();
    }
    bool wait_inside(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return inside >= count; });
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

class StandInService : public SoundBackend {
  public:
    explicit StandInService(std::shared_ptr<ServiceLog> log) : log_(std::move(log)) {}
    bool play_event(const std::string& event_id) override {
        std::unique_lock lock(log_->mutex);
        log_->calls.push_back("event " + event_id);
        ++log_->inside;
        log_->changed.notify_all();
        log_->changed.wait(lock, [this] { return !log_->hold; });
        return log_->theme_has_it;
    }
    bool play_file(const std::string& path) override {
        QFile file(QString::fromStdString(path));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        std::lock_guard lock(log_->mutex);
        log_->calls.push_back("file");
        log_->file_path = path;
        log_->file_bytes = bytes;
        return true;
    }

  private:
    std::shared_ptr<ServiceLog> log_;
};

}  // namespace

class ArrivalSoundTest : public QObject {
    Q_OBJECT

  private slots:
    void play_returns_while_the_sound_service_is_stuck() {
        auto log = std::make_shared<ServiceLog>();
        log->hold = true;
        ArrivalSound sound(std::make_unique<StandInService>(log));
        sound.play();
        QVERIFY(log->wait_inside(1));  // the service now holds the sound's thread
        // Further hits return at once and wait as one request.
        sound.play();
        sound.play();
        sound.play();
        QCOMPARE(sound.handled(), 0);
        log->release();
        QTRY_COMPARE(sound.handled(), 2);
        QTest::qWait(50);
        QCOMPARE(sound.handled(), 2);
        const std::vector<std::string> expected{"event message-new-instant",
                                                "event message-new-instant"};
        QCOMPARE(log->seen(), expected);
        QCOMPARE(sound.fallbacks(), 0);
        // Later hits sound again.
        sound.play();
        QTRY_COMPARE(sound.handled(), 3);
    }

    void without_the_theme_sound_the_bundled_wav_plays() {
        auto log = std::make_shared<ServiceLog>();
        log->theme_has_it = false;
        std::string path;
        {
            ArrivalSound sound(std::make_unique<StandInService>(log));
            sound.play();
            QTRY_COMPARE(sound.handled(), 1);
            sound.play();
            QTRY_COMPARE(sound.handled(), 2);
            QCOMPARE(sound.fallbacks(), 2);
            const std::vector<std::string> expected{"event message-new-instant", "file",
                                                    "event message-new-instant", "file"};
            QCOMPARE(log->seen(), expected);
            std::lock_guard lock(log->mutex);
            path = log->file_path;
            QVERIFY(!log->file_bytes.isEmpty());
            QCOMPARE(log->file_bytes, ArrivalSound::bundled_wav());
            // Only the user may read or replace the file.
            const auto perms = std::filesystem::status(path).permissions();
            QCOMPARE(
                perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                std::filesystem::perms::none);
        }
        QVERIFY(!path.empty());
        QVERIFY(!std::filesystem::exists(path));
    }

    void an_unused_sound_touches_no_service() {
        auto log = std::make_shared<ServiceLog>();
        { ArrivalSound sound(std::make_unique<StandInService>(log)); }
        QVERIFY(log->seen().empty());
    }

    void the_desktop_sound_service_or_none_at_all() {
        // libcanberra as the program uses it; on a machine without a sound service or
        // theme the request still completes, and nothing waits for it.
        ArrivalSound sound;
        sound.play();
        QTRY_COMPARE_WITH_TIMEOUT(sound.handled(), 1, 20000);
        sound.play();
        QTRY_COMPARE_WITH_TIMEOUT(sound.handled(), 2, 20000);
    }
};

KEMO_TEST_MAIN(ArrivalSoundTest)
#include "arrival_sound_test.moc"
