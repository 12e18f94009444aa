#pragma once
// A player of one current item at a time, over QMediaPlayer with an audio output to the
// desktop's default sound device. It loads the item it is given (the item's status, duration and
// end notices follow), plays and pauses at a rate (0 while paused; the rate falls to 0 at the
// item's end), seeks, tells the time, and calls periodic observers on the platform clock while
// it has an item. Main thread only.

#include "platform/core/Clock.h"

#include <QtCore/QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

namespace platform {

class PlayerItem;

class ItemPlayer : public QObject {
    Q_OBJECT

public:
    using TimeObserver = quint64;
    using TimeCallback = std::function<void(double seconds)>;

    // A player with `item` as its current item (none: empty).
    explicit ItemPlayer(std::shared_ptr<PlayerItem> item = {}, QObject* parent = nullptr);
    ~ItemPlayer() override;

    std::shared_ptr<PlayerItem> currentItem() const { return item_; }
    // Replaces the current item (null: none); the new one loads, paused at its start.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);

    // Plays at rate 1 (as soon as the item is ready); pause sets the rate to 0.
    void play();
    void pause();
    double rate() const { return rate_; }
    // A rate above 0 plays at that speed; 0 pauses.
    void setRate(double rate);

    // The position in the current item, in seconds (0 without one).
    double currentTime() const;
    // Moves the position (clamped to the item); before the item is ready it applies then.
    void seekToTime(double seconds);

    // Calls `callback` with currentTime() every `intervalSeconds` of clock time, on the main
    // thread, until removed. Ids are never 0.
    TimeObserver addPeriodicTimeObserver(double intervalSeconds, TimeCallback callback);
    void removeTimeObserver(TimeObserver observer);
    std::size_t timeObserverCount() const { return observers_.size(); }

    // The sound volume, 0 to 1.
    void setVolume(float volume);

private:
    struct Observer {
        qint64 intervalMs = 0;
        TimeCallback callback;
        Clock::TimerId timer = 0;
    };
    void load();
    void onMediaStatusChanged(int status);
    void startReadyProbe();
    void probeDuration();
    void becomeReady();
    void makeReady(std::optional<double> duration);
    void onError(int error, const QString& message);
    void schedule(TimeObserver id);

    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QTimer> probe_;
    int probeTicks_ = 0;
    static constexpr int kProbeTicks = 50;
    std::shared_ptr<PlayerItem> item_;
    double rate_ = 0;
    bool loaded_ = false;
    // The time while not playing.
    double heldTime_ = 0;
    std::optional<double> pendingSeek_;
    std::map<TimeObserver, Observer> observers_;
    TimeObserver nextObserver_ = 1;
};

} // namespace platform
