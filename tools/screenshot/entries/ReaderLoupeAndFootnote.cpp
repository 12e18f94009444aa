// The real reading screen on the generated English book with the tools of a selection and of a
// footnote over its first page: a sentence selected with both handles at its edges and the
// loupe over the end handle, and a footnote popup in its popover pointing at a word of the
// page, on the device in use.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "epub/Chapter.h"
#include "epub/EPub.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "reader-tools/FootnoteDetailVC.h"
#include "reader-tools/MagnifyGlassManager.h"
#include "reader-tools/TextSelectionEndBtn.h"
#include "ui/RXAppearance.h"

#include "platform/components/PopoverPresenter.h"
#include "platform/views/PopoverPresentationController.h"

#include <QtGui/QImage>

namespace readerloupeandfootnoteentry {

namespace {

const QString kFootnote =
    QStringLiteral("<p><b>1.</b> The crossing took eleven weeks; the mate's log records the "
                   "storm of the ninth week.</p>");

// The page on screen, its text laid out.
RXAttribtedTextView* shownPage(ReadBookViewController* screen) {
    return screen ? screen->pageView(1) : nullptr;
}

// A point in the middle of the page's text, in the page's coordinates.
QPointF textPoint(RXAttribtedTextView* page) {
    const QRectF bounds = page->bounds();
    return QPointF(bounds.center().x(), bounds.top() + bounds.height() * 0.62);
}

QImage loupeOverSelection() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    RXAttribtedTextView* page = shownPage(stage.open({}));
    if (!page) {
        return {};
    }
    // A long press selects the sentence under the finger.
    page->selectContentInLocation(textPoint(page));
    KXAttributedTextContentView* text = page->contentView();
    const QPointF start = text->convertPointToView(page->selectStartOrigin(), page);
    const QPointF end = text->convertPointToView(page->selectEndOrigin(), page);
    auto* startHandle = new TextSelectionEndBtn(false);
    auto* endHandle = new TextSelectionEndBtn(true);
    page->addSubview(startHandle);
    page->addSubview(endHandle);
    startHandle->updateHeight(page->selectStartFontSize(), start);
    endHandle->updateHeight(page->selectEndFontSize(), end);
    // The finger drags the end handle: the loupe shows the line under it.
    MagnifyGlassManager& loupe = MagnifyGlassManager::sharedView();
    const QPointF finger(end.x(), end.y() + page->selectEndFontSize() / 2);
    loupe.addMagnifyingGlassAtPoint(page->convertPointToView(finger, page), page);
    stage.settlePages();
    QImage image = stage.snapshot();
    MagnifyGlassManager::resetSharedView();
    return image;
}

QImage footnotePopup() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open({});
    RXAttribtedTextView* page = shownPage(screen);
    if (!page) {
        return {};
    }
    RXAppearance::setupDefaultPopoverAppearance();
    // The link: a word on the page's upper third.
    const QPointF at(page->bounds().center().x(), page->bounds().height() * 0.3);
    const qint64 index = page->getGlyIdxInPoint(at, false);
    QRectF link = page->frameOfCharacterAtIndex(index);
    if (link.isEmpty()) {
        link = QRectF(at, QSizeF(12, 20));
    }
    link = page->contentView()->convertRectToView(link, page);
    QUrl chapterURL;
    if (const auto chapter = screen->curChapter(); chapter && screen->epub()) {
        chapterURL = screen->epub()->ebookBaseURL().resolved(QUrl(chapter->spinePath()));
    }
    auto* popup = new FootnoteDetailVC(kFootnote, chapterURL, nullptr);
    popup->caculateContentSize();
    platform::PopoverPresenter popover(popup);
    popover.setPassthroughViews({page});
    popover.presentPopoverFromRect(link, page,
                                   platform::PopoverPresentationController::ArrowUp |
                                       platform::PopoverPresentationController::ArrowDown,
                                   false);
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry
    kLoupeEntry("reader-loupe-and-handles",
                "A sentence of the first page selected: the start and end handles "
                "at its edges, the loupe over the end handle",
                loupeOverSelection);
const screenshot::Entry
    kPopupFootnoteEntry("reader-footnote-popup",
                        "A footnote popup over the first page, its popover pointing at a "
                        "word of the page",
                        footnotePopup);

} // namespace

} // namespace readerloupeandfootnoteentry
