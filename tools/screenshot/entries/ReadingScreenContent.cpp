// The reading screen's own answers to what lies on its pages, on the generated English book
// and the device in use: a footnote link tapped on the first page (its note in the popover the
// screen opens), the book's picture zoomed full screen with the share sheet the screen offers
// for it, and the end screen the screen shows after the last page.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/LocalUIImageView.h"
#include "epub/Chapter.h"
#include "epub/EPub.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "epub/layout/KXLinkButton.h"
#include "ui/RXAppearance.h"

#include "platform/components/ImageZoomView.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

namespace readingscreencontententry {

namespace {

const QString kNoteID = QStringLiteral("shot-note-1");
const QString kNote =
    QStringLiteral("<aside id=\"shot-note-1\"><p><b>1.</b> The crossing took eleven weeks; the "
                   "mate's log records the storm of the ninth week.</p></aside>");

// The file of the chapter shown.
QUrl shownChapterFile(ReadBookViewController* screen) {
    const std::shared_ptr<Chapter> chapter = screen->curChapter();
    const std::shared_ptr<EPub> book = screen->epub();
    return chapter && book ? book->ebookBaseURL().resolved(QUrl(chapter->spinePath())) : QUrl();
}

// Gives the chapter file a note the footnote link can name (the generated book has none).
bool addNote(const QUrl& chapterFile) {
    QFile file(chapterFile.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QString markup = QString::fromUtf8(file.readAll());
    file.close();
    markup.replace(QStringLiteral("</body>"), kNote + QStringLiteral("</body>"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(markup.toUtf8()) > 0;
}

QImage footnotePopover() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open({});
    RXAttribtedTextView* page = screen ? screen->pageView(1) : nullptr;
    const QUrl chapterFile = screen ? shownChapterFile(screen) : QUrl();
    if (!page || !addNote(chapterFile)) {
        return {};
    }
    RXAppearance::setupDefaultPopoverAppearance();
    // The link over a word of the page's upper third, made by the screen as a page makes it.
    const QPointF at(page->bounds().center().x(), page->bounds().height() * 0.3);
    QRectF word = page->frameOfCharacterAtIndex(page->getGlyIdxInPoint(at, false));
    if (word.isEmpty()) {
        word = QRectF(at, QSizeF(12, 20));
    }
    QUrl link = chapterFile;
    link.setFragment(kNoteID);
    auto* button = qobject_cast<KXLinkButton*>(screen->attributedTextContentViewViewForFootnote(
        page->contentView(), link, QStringLiteral("shot"), word));
    page->contentView()->addSubview(button);
    screen->onFootnoteLinkBtnTouchUpInside(button);
    stage.settlePages();
    return stage.snapshot();
}

// The first picture view on the page shown, if any.
LocalUIImageView* pictureOnPage(RXAttribtedTextView* page) {
    std::vector<platform::View*> pending{page};
    while (!pending.empty()) {
        platform::View* view = pending.back();
        pending.pop_back();
        if (auto* picture = qobject_cast<LocalUIImageView*>(view)) {
            return picture;
        }
        const auto subviews = view->subviews();
        pending.insert(pending.end(), subviews.begin(), subviews.end());
    }
    return nullptr;
}

QImage zoomedPictureWithShareSheet() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open({});
    if (!screen) {
        return {};
    }
    // The first chapter's picture comes within its first pages.
    LocalUIImageView* picture = pictureOnPage(screen->pageView(1));
    for (int turn = 0; !picture && turn < 4; ++turn) {
        screen->tapPressedAtRight(false);
        stage.settlePages();
        picture = pictureOnPage(screen->pageView(1));
    }
    if (!picture) {
        return {};
    }
    platform::ImageZoomView* zoom = screen->imageZoomView();
    if (!zoom->showFromImageView(picture, false)) {
        return {};
    }
    stage.settlePages();
    screen->imageZoomViewShareImage(zoom, picture->image());
    stage.settlePages();
    return stage.snapshot();
}

QImage endScreen() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = stage.open({});
    if (!screen) {
        return {};
    }
    screen->scrollToReadEndPage();
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry
    kReadingFootnoteEntry("reading-screen-footnote",
                          "A footnote link of the first page tapped: the note in the "
                          "popover the reading screen opens next to the link",
                          footnotePopover);
const screenshot::Entry kZoomEntry("reading-screen-zoomed-picture",
                                   "The book's picture zoomed full screen from its page, with "
                                   "the picture share sheet (no messaging client here)",
                                   zoomedPictureWithShareSheet);
const screenshot::Entry kEndEntry("reading-screen-end",
                                  "Past the last page: the end screen over the reader", endScreen);

} // namespace

} // namespace readingscreencontententry
