// Read-aloud's reading loop: opening, splitting the page into sentences, speaking them one by
// one, crossing pages, skipping forward and back, pausing, resuming and closing.

#include "controller/bookshelf/read/audioplay/ReadVoiceSettingManager.h"

#include "controller/bookshelf/read/FontDownloadPrompting.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "controller/bookshelf/read/audioplay/ReadVoiceSettingView.h"
#include "controller/bookshelf/read/audioplay/TimeSettingBtn.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/IcuBridge.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/sdk/speech/SpeechError.h"
#include "platform/views/View.h"
#include "reader-tools/FontDownloadPromptView.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>

#include <cmath>

namespace {

constexpr char kEngineErrorMessage[] = "请尝试选择其它语音包或者重启app重试";
constexpr char kClosedMessage[] = "朗读已关闭";
constexpr char kReloadTokenFormat[] = "%1_%2";
// The pause before each sentence, and the waits of the page steps.
constexpr qint64 kSentenceStepMs = 50;
constexpr qint64 kPageStepMs = 300;
// How often the sound's place is checked while the page break is near.
constexpr qint64 kPageBreakWatchMs = 10;
// The one wait here that ends in a check of a token, so a load started within these 1.5 seconds
// makes the retry do nothing.
constexpr qint64 kBlankPageRetryMs = 1500;
// In seconds, unlike the millisecond waits above, because it is compared with differences of
// nowSeconds().
constexpr double kSkipInterval = 0.3;
constexpr char16_t kObjectReplacement = 0xFFFC;
constexpr char16_t kLineSeparator = 0x2028;

// Ordinary spaces are not in this set, so a run of plain spaces does not count as blank here;
// splitPage drops it only after trimming it to nothing.
bool isTrimmed(QChar c) {
    return c == QChar(kObjectReplacement) || c == QChar(kLineSeparator) || c == u'\n' ||
           c == u'\r' || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85) ||
           c == QChar(0x2029);
}

// An empty view is blank too, because the loop finds nothing to object to. splitPage relies on
// that for sentences trimmed to length zero.
bool isBlank(QStringView sentence) {
    for (const QChar c : sentence) {
        if (!isTrimmed(c)) {
            return false;
        }
    }
    return true;
}

double nowSeconds() {
    return double(platform::Clock::current().now().toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

// Walks the ICU sentence boundaries of the text from `from` on and keeps each non-blank stretch as
// a range. The text runs past `pageLength` into the next page, so a sentence that crosses the
// break is found whole. The walk stops at the first sentence that ends at or after the break; if
// none does, the optional fields stay empty.
ReadVoiceSettingManager::PageSplit
ReadVoiceSettingManager::splitPage(const QString& text, qsizetype pageLength, qsizetype from) {
    PageSplit split;
    // An offset beyond the text would leave nothing to read, so the split falls back to the start
    // of the page.
    if (from > text.size()) {
        from = 0;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> sentences(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getDefault(), status));
    // Without an iterator the split has no ranges, and startLoadDataString handles it the same way
    // as a page with no sentences.
    if (U_FAILURE(status) || !sentences) {
        return split;
    }
    // ICU counts UTF-16 units as QString does, so its boundaries can be used as string positions.
    // They are relative to this substring, which is why `from` is added back to each start.
    const icu::UnicodeString source = platform::IcuBridge::toIcu(text.mid(from));
    sentences->setText(source);
    qsizetype start = sentences->first();
    for (qsizetype end = sentences->next(); end != icu::BreakIterator::DONE;
         start = end, end = sentences->next()) {
        // The sentence itself, without the white space and separators that follow it.
        qsizetype a = from + start;
        qsizetype n = end - start;
        if (!isBlank(QStringView(text).mid(a, n))) {
            while (n > 0 && text.at(a + n - 1).isSpace()) {
                --n;
            }
            while (n > 0 && text.at(a).isSpace()) {
                ++a;
                --n;
            }
        }
        // Checked again because a sentence of spaces alone passes the first check and is then
        // trimmed to length zero, which must not become a range.
        if (!isBlank(QStringView(text).mid(a, n))) {
            split.ranges.emplace_back(a, n);
        }
        // The trimmed end is compared, not the ICU boundary. With the page "Hello. " of length 7,
        // the sentence ends at 6, so the walk goes on and the next page's first sentence becomes
        // the last range.
        if (a + n >= pageLength) {
            const qint64 offset = a + n - pageLength;
            // The number of units of this sentence that lie on the next page; zero when it ends
            // exactly at the break. The next load starts splitting here, so the part already
            // spoken is not read twice.
            split.nextPageOffset = offset;
            // The share of the sentence that lies before the break. With page length 100 and a
            // sentence at 80 of length 50, the end is 130, the offset 30 and the result 100 - 30 *
            // 100 / 50 = 40. A sentence starting on the next page gives zero or less, so any
            // progress from zero up turns the page. The test on n avoids dividing by zero after
            // trimming.
            split.pagebreakPercent =
                n > 0 ? qint64(std::trunc(100.0 - double(offset) * 100.0 / double(n))) : 0;
            split.pagebreakExactPercent = n > 0 ? 100.0 - double(offset) * 100.0 / double(n) : 0;
            break;
        }
    }
    return split;
}

// ---- The reading screen ----

void ReadVoiceSettingManager::setScrollView(ReadBookViewController* screen) {
    scrollView_ = screen;
    // The desktop's next and previous keys step sentences only while a book is attached.
    platform::NowPlayingInfoCenter::defaultCenter().setCanSkip(screen != nullptr);
}

void ReadVoiceSettingManager::openAudioStyle() {
    ReadBookViewController* screen = scrollView_;
    // 1.
    if (!screen) {
        return;
    }
    // 2.
    loadBookCover(true);
    if (FontDownloadPromptView* prompt = FontDownloadPrompting::shared().fdPromptView()) {
        prompt->setHidden(true);
    }
    // 3.
    isOpenSpeechSynthesis_ = true;
    // A new session starts from the top of the visible page; clearnReadData below also drops the
    // offset left by an earlier crossing sentence.
    readIndex_ = 0;
    // 4.
    makeCoverViewAndPanel();
    // 5.
    screen->didPressedMiddle();
    // 6.
    if (readModelType_ == ReadModelNone) {
        showVoiceSettingBars();
        return;
    }
    setVoiceTypeAndVoiceNameAndSpeed();
    changeVoiceBtnContainer();
    clearnReadData();
    beforeStartLoadDataString();
}

// ---- Loading a page ----

void ReadVoiceSettingManager::beforeStartLoadDataString() {
    // 1.
    putCoverViewOnTop();
    // 2.
    if (readModelType_ != ReadModelOffline) {
        startLoadDataString();
        return;
    }
    // 3.
    if (!checkServiceInstalled()) {
        alertOfflineOnlineRead();
        isShowingAlertView_ = true;
        return;
    }
    if (voiceType_ == VoiceTypeOfflineChinese || voiceType_ == VoiceTypeOfflineEnglish) {
        if (!offlineKeys(voiceType_).isEmpty()) {
            startLoadDataString();
        } else {
            alertOfflineChineseVoice();
            isShowingAlertView_ = true;
        }
    }
}

// Joins the current and next page, splits the result into sentences and starts the first, or the
// last when stepping back. A page without sentences is turned and tried again, or ends the reading
// on the last page of the book.
void ReadVoiceSettingManager::startLoadDataString() {
    ReadBookViewController* screen = scrollView_;
    if (!screen) {
        return;
    }
    // 1.-3.
    hasAutoTurnedPage_ = false;
    const QString page = screen->getCurrentPageText();
    QString text = page + screen->getNextPageText();
    // One unit replaces one unit, so page.size() and all ranges still match the text on the
    // screen.
    text.replace(QChar(kLineSeparator), QLatin1Char('\n'));
    // 4.-6.
    if (isReadPreviousSentence_) {
        nextPageOffset_ = 0;
    }
    const PageSplit split = splitPage(text, page.size(), qsizetype(nextPageOffset_));
    curPageSentenceRangeArray_ = split.ranges;
    if (split.nextPageOffset) {
        nextPageOffset_ = *split.nextPageOffset;
        curPagebreakPercent_ = *split.pagebreakPercent;
        curPagebreakExactPercent_ = split.pagebreakExactPercent;
    }
    // 7.
    currentReadingText_ = text;
    // 8.
    if (isReadPreviousSentence_) {
        if (!curPageSentenceRangeArray_.empty()) {
            // Cleared before speaking starts, because onCompleted ignores every result while it is
            // set and the reading would stop after this sentence.
            isReadPreviousSentence_ = false;
            readIndex_ = qint64(curPageSentenceRangeArray_.size()) - 1;
            startSynBtnHandlerWithReadRange(curPageSentenceRangeArray_.back());
        } else {
            retryLoadAfterTurn(text, true);
        }
        return;
    }
    if (!curPageSentenceRangeArray_.empty()) {
        readIndex_ = 0;
        startSynBtnHandlerWithReadRange(curPageSentenceRangeArray_.front());
        return;
    }
    // Only a forward load checks for the end of the book; there is no further page to retry.
    if (screen->isLastPageOfBook()) {
        closeReading();
        screen->tapPressedAtRight(false);
        return;
    }
    retryLoadAfterTurn(text, false);
}

// Turns one page and loads again after a wait, for a page on which no sentence was found. If the
// new page is blank as well, the load comes back here, so runs of blank pages are passed one at a
// time.
void ReadVoiceSettingManager::retryLoadAfterTurn(const QString& text, bool backward) {
    // The token ties the retry to this load: a later load or a close replaces it.
    const QString token = QString::fromLatin1(kReloadTokenFormat)
                              .arg(text)
                              .arg(QString::number(nowSeconds(), 'f', 0));
    // The token takes the place of the page text until the retry. A load stores its own text and
    // clearnReadData stores an empty string, and either one breaks the match.
    currentReadingText_ = token;
    readIndex_ = 0;
    curPageSentenceRangeArray_.clear();
    if (ReadBookViewController* screen = scrollView_) {
        if (backward) {
            screen->tapPressedAtLeft(false);
        } else {
            screen->tapPressedAtRight(false);
        }
    }
    after(kBlankPageRetryMs, [this, token, backward] {
        // Cleared even if the retry has been replaced, so that completions count again. The reload
        // after a backward turn therefore starts at the first sentence of that page, not the last.
        if (backward) {
            isReadPreviousSentence_ = false;
        }
        if (currentReadingText_ == token) {
            isOpenSpeechSynthesis_ = true;
            isReopenedSpeechSynthesis_ = false;
            startLoadDataString();
        }
    });
}

// The timer's id is not kept, so a step cannot be cancelled. A step that must not run after a
// close has to check the state itself when it runs.
void ReadVoiceSettingManager::after(qint64 delayMs, std::function<void()> step) {
    platform::Clock::current().schedule(delayMs, std::move(step), this);
}

// ---- Speaking ----

void ReadVoiceSettingManager::startSynBtnHandlerWithReadRange(TextRange range) {
    // 1.-3.
    isOpenSpeechSynthesis_ = true;
    isReopenedSpeechSynthesis_ = false;
    if (ReadBookViewController* screen = scrollView_) {
        screen->addReadingTextBackgroundColor(range.first, range.second);
    }
    initSynthesizer();
    // 4. The short pause is a main-queue step, not a blocked thread; a later start or a close
    // drops a step still waiting.
    if (speakStep_) {
        platform::Clock::current().cancel(speakStep_);
    }
    speakStep_ = platform::Clock::current().schedule(
        kSentenceStepMs,
        [this, range] {
            speakStep_ = 0;
            // 5.
            if (currentReadingText_.size() < range.first + range.second) {
                closeReading();
            } else {
                // Lifts the hold on the sleep timer, so the first progress report of this sentence
                // can start it again.
                isForcedPauseTimer_ = false;
                engineStartSpeaking(currentReadingText_.mid(range.first, range.second));
            }
            // 6.
            showIdleInfo();
        },
        this);
}

void ReadVoiceSettingManager::onSpeakBegin() {
    // The sound of the sentence that crosses the page is followed from its start: one that
    // starts on the next page turns it as it begins, before any word is reported.
    if (isReadingCrossingSentence() && !hasAutoTurnedPage_) {
        watchPageBreak();
    }
}

void ReadVoiceSettingManager::onSpeakProgress(int progress) {
    // 1.
    if (!isForcedPauseTimer_) {
        startTimer();
    }
    // 2. The page turns while the sentence that crosses it is still being spoken: at the
    // first word reported past the break, or sooner when the sound between two word starts
    // reaches it.
    if (!isReadingCrossingSentence() || hasAutoTurnedPage_) {
        return;
    }
    // Progress is a whole number and is compared with the truncated percent; the watch uses the
    // exact one. For a sentence of 30 units with 10 past the break these are 66 and about 66.67.
    if (progress >= curPagebreakPercent_) {
        turnAtPageBreak();
    } else {
        watchPageBreak();
    }
}

// splitPage stops at the crossing sentence, so it can only be the last range. An offset of zero
// means it ends exactly at the break, and the page then waits for the sentence to finish.
bool ReadVoiceSettingManager::isReadingCrossingSentence() const {
    return readIndex_ + 1 == qint64(curPageSentenceRangeArray_.size()) && nextPageOffset_ >= 1;
}

// Turns the page without interrupting the speech. Emptying the ranges makes readNextSentence go
// straight to loading once the sentence completes, and hasAutoTurnedPage_ keeps it from turning
// again. nextPageOffset_ must survive: with 30, units 0 to 29 of the new page are lit now and the
// next load starts at 30.
void ReadVoiceSettingManager::turnAtPageBreak() {
    hasAutoTurnedPage_ = true;
    readIndex_ = 0;
    curPageSentenceRangeArray_.clear();
    if (ReadBookViewController* screen = scrollView_) {
        screen->tapPressedAtRight(false);
        screen->addReadingTextBackgroundColor(0, nextPageOffset_);
    }
}

void ReadVoiceSettingManager::watchPageBreak() {
    // Both the start of speech and each progress report may ask for a watch; one pending check is
    // enough.
    if (pageBreakWatch_) {
        return;
    }
    pageBreakWatch_ = platform::Clock::current().schedule(
        kPageBreakWatchMs,
        [this] {
            // The id must be reset before the call at the end of this step, or the guard above
            // would stop the watch after a single check.
            pageBreakWatch_ = 0;
            // A pause, a stop or the sentence's end ends the watch; the next word reported
            // starts it again.
            if (!isOpenSpeechSynthesis_ || isReopenedSpeechSynthesis_ || hasAutoTurnedPage_ ||
                !isReadingCrossingSentence()) {
                return;
            }
            const double reached = engineReachedPercent();
            // A negative value gives no usable position, so the watch ends without turning.
            if (reached < 0) {
                return;
            }
            if (reached >= curPagebreakExactPercent_) {
                turnAtPageBreak();
                return;
            }
            watchPageBreak();
        },
        this);
}

void ReadVoiceSettingManager::onCompleted(const platform::SpeechError& error) {
    // While a step back waits for its page, a late result of the interrupted sentence must not
    // move the reading forward.
    if (isReadPreviousSentence_) {
        return;
    }
    switch (error.code) {
    case platform::SpeechError::kSuccess:
        // This keeps the loop going: each finished sentence starts the next one, across pages as
        // well.
        readNextSentence();
        break;
    case kCodeNoVoiceData:
    case kCodeServiceMissing:
    case kCodeServiceBroken:
        alertOfflineOnlineRead();
        break;
    default:
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kEngineErrorMessage));
        showVoiceSettingBars();
        break;
    }
}

// ---- Steps ----

void ReadVoiceSettingManager::readNextSentence() {
    ReadBookViewController* screen = scrollView_;
    // 1.-2.
    if (!isOpenSpeechSynthesis_ || !screen) {
        return;
    }
    pauseSynBtnHandler();
    if (isReopenedSpeechSynthesis_) {
        return;
    }
    // 3.
    screen->clearAllTextBackgroundColor();
    // 4.
    if (readIndex_ + 1 < qint64(curPageSentenceRangeArray_.size())) {
        readIndex_ += 1;
        startSynBtnHandlerWithReadRange(curPageSentenceRangeArray_[size_t(readIndex_)]);
        return;
    }
    // 5.
    if (!hasAutoTurnedPage_) {
        if (screen->isLastPageOfBook()) {
            screen->tapPressedAtRight(false);
            closeReading();
            return;
        }
        screen->tapPressedAtRight(false);
    }
    // 6. A close within the wait keeps read-aloud closed.
    after(kPageStepMs, [this] {
        if (isOpenSpeechSynthesis_) {
            beforeStartLoadDataString();
        }
    });
}

void ReadVoiceSettingManager::readPreviousSentence() {
    // 1.
    isReadPreviousSentence_ = true;
    // 2.
    ReadBookViewController* screen = scrollView_;
    if (!screen) {
        return;
    }
    pauseSynBtnHandler();
    if (isReopenedSpeechSynthesis_) {
        return;
    }
    // 3.
    screen->clearAllTextBackgroundColor();
    // 4.
    if (!curPageSentenceRangeArray_.empty() && readIndex_ > 0) {
        readIndex_ -= 1;
        isReadPreviousSentence_ = false;
        startSynBtnHandlerWithReadRange(curPageSentenceRangeArray_[size_t(readIndex_)]);
        return;
    }
    // 5.
    screen->tapPressedAtLeft(false);
    curPageSentenceRangeArray_.clear();
    readIndex_ = 0;
    after(kPageStepMs, [this] { beforeStartLoadDataString(); });
}

void ReadVoiceSettingManager::readNextSentenceByTime() {
    const double now = nowSeconds();
    // Both directions share time_, so a quick next followed by previous is limited too. Only
    // accepted presses move it: of presses at 10.0, 10.2 and 10.4 seconds, the second is dropped
    // and the third works, being 0.4 after the first.
    if (now - time_ > kSkipInterval) {
        time_ = now;
        readNextSentence();
    }
}

void ReadVoiceSettingManager::readPreviousSentenceByTime() {
    const double now = nowSeconds();
    if (now - time_ > kSkipInterval) {
        time_ = now;
        readPreviousSentence();
    }
}

void ReadVoiceSettingManager::pauseSynBtnHandler() {
    enginePause();
}

void ReadVoiceSettingManager::cancelSynBtnHandler() {
    engineStop();
}

// Continues the engine's paused speech, unless the session is marked as reopened; then the current
// sentence is spoken again from its beginning.
void ReadVoiceSettingManager::resumeSynBtnHandler() {
    isForcedPauseTimer_ = false;
    if (isOpenSpeechSynthesis_ && isReopenedSpeechSynthesis_) {
        if (readIndex_ >= 0 && readIndex_ < qint64(curPageSentenceRangeArray_.size())) {
            startSynBtnHandlerWithReadRange(curPageSentenceRangeArray_[size_t(readIndex_)]);
        } else {
            // There is no sentence to restart, for example after an automatic turn emptied the
            // ranges. The offset is dropped, so the visible page is read from its top.
            clearnReadData();
            startLoadDataString();
        }
        return;
    }
    engineResume();
}

// ---- Closing ----

void ReadVoiceSettingManager::closeReading() {
    // 1.
    readIndex_ = 0;
    // Cleared early because the page-break watch and the delayed load in readNextSentence test it
    // before doing anything.
    isOpenSpeechSynthesis_ = false;
    isShowVoiceSettingView_ = false;
    hasGetCoverImage_ = false;
    coverImage_ = platform::Image();
    // 2.
    hideVoiceSettingBars(true);
    // 3.
    if (pageBreakWatch_) {
        platform::Clock::current().cancel(pageBreakWatch_);
        pageBreakWatch_ = 0;
    }
    if (speakStep_) {
        platform::Clock::current().cancel(speakStep_);
        speakStep_ = 0;
    }
    engineStop();
    closeTimer();
    // Besides removing the highlight, this empties currentReadingText_, so a waiting blank-page
    // retry no longer finds its token and cannot reopen the reading.
    clearnReadData();
    // 4.
    if (FontDownloadPromptView* prompt = FontDownloadPrompting::shared().fdPromptView()) {
        prompt->setHidden(false);
    }
    // 5. The overlay leaves unless read-aloud was opened again meanwhile.
    after(kPageStepMs, [this] {
        if (!isOpenSpeechSynthesis_ && coverView_) {
            // The overlay stays the controller's while it is out of the window.
            coverView_->takeFromSuperview().release();
        }
    });
    // 6.
    platform::ProgressHud::showInfoWithStatus(QString::fromUtf8(kClosedMessage));
}

void ReadVoiceSettingManager::clearnReadData() {
    // With a zero offset the next load starts at the top of the page, and no sentence counts as
    // crossing until a new split says so.
    nextPageOffset_ = 0;
    curPagebreakPercent_ = 0;
    currentReadingText_ = QString();
    hasAutoTurnedPage_ = false;
    curPageSentenceRangeArray_.clear();
    if (ReadBookViewController* screen = scrollView_) {
        screen->clearAllTextBackgroundColor();
    }
}
