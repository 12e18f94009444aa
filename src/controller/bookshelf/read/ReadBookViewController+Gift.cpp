// The EPUB screen's part of the gift page (only at the book's beginning), the jumps by chapter
// index the lists over the screen ask for, and the end of a trial.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "ui/RXExtention.h"

namespace {

// The HUD's durations have no effect; the messages are timed by their text.
constexpr double kHudDuration = 1.5;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

bool ReadBookViewController::shouldShowGiftMessageView() {
    if (!BaseReadBookVC::shouldShowGiftMessageView()) {
        return false;
    }
    const std::shared_ptr<EBookReadProgress> progress = currentEbook()->progress();
    return !progress || (progress->chapterIdx() == 0 && progress->offsetInPara() == 0);
}

void ReadBookViewController::jumpToBookPositionWithChapterIdx(qint64 chapterIdx,
                                                              qint64 offsetInChapter) {
    hideGiftMessageView();
    const std::shared_ptr<EPub> book = epub();
    if (!book || !book->chapterWithChapterID(chapterIdx)) {
        // A trial's catalogue names chapters its file does not hold: they end the trial.
        const std::shared_ptr<BookModel>& model = currentEbook();
        if (model && model->bookSource() == BookModel::SourceTrial) {
            setDontAutoHideBars(true);
            scrollToReadEndPage();
        } else {
            RXExtention::showErrorWithStatusDuration(utf8(kCannotJumpText), kHudDuration);
        }
        return;
    }
    setDontAutoHideBars(true);
    scrollToPosition(chapterIdx, offsetInChapter, true);
}

void ReadBookViewController::gotoLockedPosition() {
    showQuestion(kTrialEndedTitle, kTrialEndedMessage, kTrialEndedCancelTitle, kTrialEndedBuyTitle,
                 &BaseReadBookVC::onTapBuyBookBtn);
}
