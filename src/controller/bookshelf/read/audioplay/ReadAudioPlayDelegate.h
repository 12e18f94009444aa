#pragma once
// What the audio-track player tells the track screen while it shows: downloads starting,
// finishing and failing, and the current track's remaining time every 0.1 s. Main thread.

#include <memory>

class BookAudioTrack;

class ReadAudioPlayDelegate {
public:
    virtual ~ReadAudioPlayDelegate() = default;
    virtual void willDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) {}
    virtual void didDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) {}
    virtual void didFailedToDownloadAudioTrack(const std::shared_ptr<BookAudioTrack>& track) {}
    virtual void remainDurationChangedOfCurrentTrack(const std::shared_ptr<BookAudioTrack>& track,
                                                     double remainDuration) {}
};
