/*
 * Keeps a page's speaker icon in step with the shared audio player. The constructor subscribes to
 * three notifications and loads the still and lit images, and each notification leads to
 * syncPlayStatus. That method asks the player for its state afresh instead of reading the
 * notification, so it can also be called directly, as is needed after setTrackID, which only
 * stores the id.
 */
#include "controller/bookshelf/read/audioplay/AudioPlayControlImgView.h"

#include "controller/bookshelf/read/audioplay/BookAudioTrack.h"
#include "controller/bookshelf/read/audioplay/ReadAudioPlayManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"

namespace {
constexpr const char* kLitImages[] = {"icon_audiobooks_hl01", "icon_audiobooks_hl02",
                                      "icon_audiobooks_hl03"};
constexpr double kLitCycleSeconds = 1.3;
} // namespace

AudioPlayControlImgView::AudioPlayControlImgView(const QRectF& frame)
    : LocalUIImageView(frame) {
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {ReadAudioPlayManager::kDidStartPlayTrackNotification,
                             ReadAudioPlayManager::kDidEndPlayTrackNotification,
                             platform::Application::kDidBecomeActiveNotification}) {
        // The callback holds a bare pointer to this icon, so it is registered with the icon as
        // observer; the destructor uses that same key to remove all three registrations.
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [this](const platform::Notification&) { syncPlayStatus(); }, this);
    }
    setImage(platform::Image::named(QString::fromLatin1(kStillImage)));
    std::vector<platform::Image> lit;
    for (const char* name : kLitImages) {
        lit.push_back(platform::Image::named(QString::fromLatin1(name)));
    }
    setHighlightedAnimationImages(std::move(lit));
    setAnimationDuration(kLitCycleSeconds);
}

AudioPlayControlImgView::~AudioPlayControlImgView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void AudioPlayControlImgView::syncPlayStatus() {
    const ReadAudioPlayManager& player = ReadAudioPlayManager::sharedInstance();
    const auto& current = player.currentTrack();
    // Every icon hears the same notifications, so the id decides which one lights up: when track B
    // starts, the icon of track A takes the else branch and goes still. With no current track,
    // every icon does.
    if (current && current->trackID() == trackID_ && player.isPlaying()) {
        setHighlighted(true);
        startAnimating();
    } else {
        setHighlighted(false);
        stopAnimating();
    }
}
