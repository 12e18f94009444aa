// Read-aloud's overlay and panel: the transparent view over the window that takes every touch
// while read-aloud is on, the settings panel sliding in and out, applying the panel's choices,
// the layout for the orientation, the theme, and the sleep timer.

#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"

#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "controller/bookshelf/read/audioplay/ReadModelSettingBtn.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "controller/bookshelf/read/audioplay/TimeContainerScrollView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "controller/bookshelf/read/audioplay/VoiceContainerScrollView.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/SwipeGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "platform/views/Window.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"

namespace {

constexpr char kNoModeTitle[] = "提示";
constexpr char kNoModeMessage[] = "还未选择朗读模式";
constexpr char kConfirm[] = "确定";
constexpr double kSlideSeconds = 0.3;
constexpr qint64 kOfflineVoicePromptDelayMs = 100;
constexpr qint64 kSecondMs = 1000;
// These are the orientation values that setOrientation lays out for; another value is stored but
// moves nothing.
constexpr qint64 kPortrait = 1;
constexpr qint64 kLandscapeLeft = 3;
constexpr qint64 kLandscapeRight = 4;

// Minutes and seconds of a countdown text "m:ss"; nothing for another text.
std::optional<std::pair<qint64, qint64>> countdown(const QString& text) {
    // The text is split at the first colon, so "14:05" gives 14 and 5. A part that is not a number
    // becomes 0, so "a:b" counts as 0:00 and not as nothing.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return std::nullopt;
    }
    return std::pair{text.left(colon).toLongLong(), text.mid(colon + 1).toLongLong()};
}

} // namespace

QRectF ReadVoiceSettingManager::screenBounds() const {
    return platform::Screen::mainScreen().bounds();
}

void ReadVoiceSettingManager::makeCoverViewAndPanel() {
    const QRectF screen = screenBounds();
    // 1.
    if (!coverView_) {
        coverView_ = std::make_unique<platform::View>(QRectF(QPointF(), screen.size()));
        // This second handle is what the destructor tests to learn whether the window has already
        // destroyed the overlay, in which case coverView_ must be released and not deleted.
        coverViewAlive_ = coverView_.get();
        coverView_->setBackgroundColor(Qt::transparent);
        auto* tap = new platform::TapGestureRecognizer(coverView_.get());
        tap->addTarget(this, &ReadVoiceSettingManager::dealWithVoiceSettingViews);
        coverView_->addGestureRecognizer(tap);
        // Each direction gets its own recognizer, because handleSwipe tells swipes apart by the
        // recognizer's direction. Left and right are registered too, but handleSwipe does nothing
        // for them.
        for (const unsigned direction :
             {platform::SwipeGestureRecognizer::Right, platform::SwipeGestureRecognizer::Left,
              platform::SwipeGestureRecognizer::Up, platform::SwipeGestureRecognizer::Down}) {
            auto* swipe = new platform::SwipeGestureRecognizer(coverView_.get());
            swipe->setDirection(direction);
            swipe->setNumberOfTouchesRequired(1);
            swipe->addTarget(this, &ReadVoiceSettingManager::handleSwipe);
            coverView_->addGestureRecognizer(swipe);
        }
    }
    // 2.
    if (!voiceSettingView_) {
        // The panel starts with its top on the screen's bottom edge, out of sight until
        // showVoiceSettingBars slides it up.
        auto* panel =
            new ReadVoiceSettingView(QRectF(0, screen.height(), screen.width(), kPanelHeight));
        coverView_->addSubview(panel);
        voiceSettingView_ = panel;
    }
    // 3.
    putCoverViewOnTop();
}

void ReadVoiceSettingManager::putCoverViewOnTop() {
    platform::Window* window = platform::Application::shared().keyWindow();
    // Without a key window the overlay stays where it is; a later call can still place it.
    if (!coverView_ || !window) {
        return;
    }
    // The overlay stays the controller's while it is out of the window.
    coverView_->takeFromSuperview().release();
    window->addSubview(coverView_.get());
}

// ---- Gestures ----

void ReadVoiceSettingManager::dealWithVoiceSettingViews(
    platform::TapGestureRecognizer* recognizer) {
    ReadVoiceSettingView* panel = voiceSettingView_;
    if (!panel || !recognizer) {
        return;
    }
    // A tap on the panel or below its top edge is the panel's own.
    const QPointF point = recognizer->locationInView(panel);
    // The point is in the panel's coordinates, so it is negative above the panel: with the panel's
    // top at 600, a tap at 580 gives -20. While the panel is down its top is the screen's bottom
    // edge, so a tap anywhere on the screen passes this test and opens it.
    if (point.y() >= 0) {
        return;
    }
    if (isShowVoiceSettingView_) {
        // This overload applies the panel's choices first and may leave the panel up, for example
        // when no mode is chosen.
        hideVoiceSettingBars(true);
    } else {
        showVoiceSettingBars();
    }
}

void ReadVoiceSettingManager::handleSwipe(platform::SwipeGestureRecognizer* recognizer) {
    // Swipes move between sentences only while the panel is down: a swipe down reads the next
    // sentence, a swipe up the previous one.
    if (!recognizer || isShowVoiceSettingView_ || recognizer->numberOfTouchesRequired() != 1) {
        return;
    }
    if (recognizer->direction() == platform::SwipeGestureRecognizer::Down) {
        readNextSentenceByTime();
    } else if (recognizer->direction() == platform::SwipeGestureRecognizer::Up) {
        readPreviousSentenceByTime();
    }
}

// ---- Showing and hiding the panel ----

void ReadVoiceSettingManager::showVoiceSettingBars() {
    if (ReadVoiceSettingView* panel = voiceSettingView_) {
        const QRectF screen = screenBounds();
        // The guard makes the closure do nothing if the panel has been deleted by the time it
        // runs.
        QPointer<ReadVoiceSettingView> guard(panel);
        platform::View::animate(kSlideSeconds, [guard, screen] {
            if (guard) {
                QRectF frame = guard->frame();
                frame.moveTop(screen.height() - kPanelHeight);
                // The width is set again because the screen may have been turned since the panel
                // was last placed; x and height are kept.
                frame.setWidth(screen.width());
                guard->setFrame(frame);
            }
        });
    }
    // While this flag is set, swipes are ignored and setLockScreenNowPlayingInfo reports the
    // paused state.
    isShowVoiceSettingView_ = true;
    isForcedPauseTimer_ = true;
    onThemeChanged();
    pauseTimer();
    pauseSynBtnHandler();
}

// Only slides the panel out and clears the flag. Applying the choices and resuming the speech are
// the work of the overload that takes a bool.
void ReadVoiceSettingManager::hideVoiceSettingBars() {
    if (ReadVoiceSettingView* panel = voiceSettingView_) {
        const qreal bottom = screenBounds().height();
        QPointer<ReadVoiceSettingView> guard(panel);
        platform::View::animate(kSlideSeconds, [guard, bottom] {
            if (guard) {
                QRectF frame = guard->frame();
                frame.moveTop(bottom);
                guard->setFrame(frame);
            }
        });
    }
    isShowVoiceSettingView_ = false;
}

// Applies the panel's choices and resumes reading, unless a check fails first. A tap above the
// panel passes true; setReadModelType passes false, so that the panel stays up after a mode
// switch.
void ReadVoiceSettingManager::hideVoiceSettingBars(bool hidePanel) {
    // 1.
    if (!isOpenSpeechSynthesis_) {
        // With read-aloud off there is nothing to apply or resume, so the panel just goes down.
        if (hidePanel) {
            hideVoiceSettingBars();
        }
        return;
    }
    // 2.
    if (readModelType_ == ReadModelNone) {
        // Without a mode there is no voice to read with, so the reader is told and the panel stays
        // up whatever hidePanel says. A dialog that did not reach a window is deleted on return.
        std::unique_ptr<QVOptionalToastView> dialog(QVBaseToastView::toastViewOptionWithTitle(
            QString::fromUtf8(kNoModeTitle), QString::fromUtf8(kNoModeMessage),
            QVToastButtonItem{QString::fromUtf8(kConfirm), {}}));
        dialog->show();
        // A shown dialog belongs to its window.
        if (dialog->superview()) {
            dialog.release();
        }
        return;
    }
    // 3.
    setVoiceTypeAndVoiceNameAndSpeed();
    // 4.
    if (readModelType_ == ReadModelOffline) {
        // Offline voices come from the voice app. When it is absent the panel stays up and reading
        // is not resumed. The flag raised here also keeps closeReadingWhenNotInstalledPlug from
        // closing read-aloud while the prompt is pending.
        if (!checkServiceInstalled()) {
            alertOfflineOnlineRead();
            isShowingAlertView_ = true;
            return;
        }
        // The voice type was just refreshed for the book's language, so an empty key list means
        // that no local voice is known for that type.
        if ((voiceType_ == VoiceTypeOfflineChinese || voiceType_ == VoiceTypeOfflineEnglish) &&
            offlineKeys(voiceType_).isEmpty()) {
            after(kOfflineVoicePromptDelayMs, [this] { alertOfflineChineseVoice(); });
            // The flag goes up at once, although the prompt itself follows 100 ms later.
            isShowingAlertView_ = true;
            return;
        }
    }
    // 5.
    if (hidePanel) {
        hideVoiceSettingBars();
    }
    // This runs last, after the new voice and speed are in the fields, and also when the panel
    // stays up.
    resumeSynBtnHandler();
}

void ReadVoiceSettingManager::changeReadModel(platform::Button* sender) {
    ReadVoiceSettingView* panel = voiceSettingView_;
    if (!panel || !sender) {
        return;
    }
    // One handler serves both mode buttons, so the sender decides the mode; another button changes
    // nothing.
    if (sender == panel->offlineReadBtn()->modelButton()) {
        setReadModelType(ReadModelOffline);
    } else if (sender == panel->onlineReadBtn()->modelButton()) {
        setReadModelType(ReadModelOnline);
    }
}

void ReadVoiceSettingManager::changeVoiceBtnContainer() {
    if (ReadVoiceSettingView* panel = voiceSettingView_) {
        panel->voiceScrollView()->changeVoiceBtnContainer();
    }
}

void ReadVoiceSettingManager::onThemeChanged() {
    if (ReadVoiceSettingView* panel = voiceSettingView_) {
        panel->setBackgroundColor(
            ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyBackground));
    }
}

void ReadVoiceSettingManager::setOrientation(qint64 orientation) {
    // The value is kept even when there is no panel yet or the orientation is not one handled
    // below.
    orientation_ = orientation;
    ReadVoiceSettingView* panel = voiceSettingView_;
    if (!panel) {
        return;
    }
    const QSizeF screen = screenBounds().size();
    // Sorting the two sides makes the result independent of whether the screen has already
    // reported its turn. A screen of 375 by 667 gives width 375 and height 667 in portrait, and
    // the reverse in landscape, either way round.
    const qreal longer = std::max(screen.width(), screen.height());
    const qreal shorter = std::min(screen.width(), screen.height());
    qreal height = 0;
    qreal width = 0;
    if (orientation == kPortrait) {
        height = longer;
        width = shorter;
    } else if (orientation == kLandscapeLeft || orientation == kLandscapeRight) {
        height = shorter;
        width = longer;
    } else {
        return;
    }
    // A panel that is down stays below the screen of the new orientation.
    QRectF frame = panel->frame();
    frame.moveTop(isShowVoiceSettingView_ ? height - kPanelHeight : height);
    frame.setWidth(width);
    panel->setFrame(frame);
    if (coverView_) {
        // The overlay must follow the new size too, or part of the turned screen would no longer
        // be covered.
        coverView_->setFrame(QRectF(0, 0, width, height));
    }
}

// ---- Sleep timer ----

void ReadVoiceSettingManager::setTimeSettingBtn(TimeSettingBtn* button) {
    timeSettingBtn_ = button;
}

void ReadVoiceSettingManager::startTimer() {
    // Nothing starts without a chosen time, and a pending timer of either kind blocks a second
    // start, so two countdowns cannot run side by side.
    if (regularTime_.isEmpty() || timer_ || refreshTimer_) {
        return;
    }
    platform::Clock& clock = platform::Clock::current();
    // This timer only moves the label; refreshTime sets the following tick itself.
    refreshTimer_ = clock.schedule(
        kSecondMs, [this] { refreshTime(); }, this);
    if (TimeSettingBtn* button = timeSettingBtn_) {
        // The remaining time is read from the label, which is how a paused countdown goes on where
        // it stopped: "14:30" gives 870 seconds, so 870000 ms. A text without a colon gets no
        // closing timer.
        if (const auto left = countdown(button->bottomLabel()->text())) {
            timer_ = clock.schedule((left->first * 60 + left->second) * kSecondMs,
                                    [this] {
                                        // Zero stands for no pending timer. A leftover id of the
                                        // fired timer would make startTimer refuse to start again.
                                        timer_ = 0;
                                        closeReading();
                                    },
                                    this);
        }
    }
}

void ReadVoiceSettingManager::refreshTime() {
    // The countdown ticks every second until the timers go.
    refreshTimer_ = platform::Clock::current().schedule(
        kSecondMs, [this] { refreshTime(); }, this);
    TimeSettingBtn* button = timeSettingBtn_;
    if (!button) {
        return;
    }
    const auto left = countdown(button->bottomLabel()->text());
    if (!left) {
        return;
    }
    const auto [minutes, seconds] = *left;
    QString m;
    QString s;
    // Seconds are padded to two digits, minutes are not: "5:11" becomes "5:10", "5:10" becomes
    // "5:09", and "5:00" borrows a minute and becomes "4:59".
    if (seconds > 0) {
        m = QString::number(minutes);
        s = seconds <= 10 ? QStringLiteral("0%1").arg(seconds - 1) : QString::number(seconds - 1);
    } else if (minutes > 0) {
        m = QString::number(minutes - 1);
        s = QStringLiteral("59");
    } else {
        // At 0:00 the one-shot timer closes read-aloud; the label stays.
        return;
    }
    button->bottomLabel()->setText(QStringLiteral("%1:%2").arg(m, s));
}

// Cancels both timers but leaves the label and the chosen time alone, so startTimer can pick up
// the rest of the countdown.
void ReadVoiceSettingManager::pauseTimer() {
    platform::Clock& clock = platform::Clock::current();
    clock.cancel(timer_);
    clock.cancel(refreshTimer_);
    timer_ = 0;
    refreshTimer_ = 0;
}

void ReadVoiceSettingManager::closeTimer() {
    // Emptying the chosen time is what sets this apart from a pause: startTimer does nothing until
    // a time is set again.
    regularTime_ = QString();
    pauseTimer();
    // The button is only forgotten here, not deleted.
    timeSettingBtn_ = nullptr;
    if (ReadVoiceSettingView* panel = voiceSettingView_) {
        panel->timeScrollView()->makeAllTapButtonUnselect();
    }
}
