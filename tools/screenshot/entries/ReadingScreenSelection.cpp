// The reading screen's selection as a finger makes it on the generated English book: a word
// selected by a long press, with both handles, the selection menu above it and the loupe over
// the end handle; and the dictionary popup the menu's last item opens over that word, offering
// the dictionaries (none are installed), on the device in use.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "platform/views/EventInjector.h"
#include "platform/views/MenuController.h"
#include "reader-tools/MagnifyGlassManager.h"
#include "reader-tools/TextSelectionEndBtn.h"
#include "reader-tools/WordDictionaryManager.h"

#include <QtGui/QImage>

namespace readingscreenselectionentry {

namespace {

constexpr qint64 kPressMs = 600;
// Where the finger rests: the middle of the page, a little below half its height.
constexpr qreal kPressHeight = 0.55;

// A long press on the shown page's text, lifted: the word under it is selected. The screen, or
// null when nothing was selected.
ReadBookViewController* selectWord(readershots::ReaderScreenStage& stage,
                                   ReadBookViewController* screen) {
    RXAttribtedTextView* page = screen ? screen->pageView(1) : nullptr;
    if (!page) {
        return nullptr;
    }
    const QPointF at(page->bounds().center().x(), page->bounds().height() * kPressHeight);
    platform::EventInjector fingers(&stage.window());
    const int id = fingers.touchDown(page->convertPointToView(at, &stage.window()));
    platform::EventInjector::advance(kPressMs);
    fingers.touchUp(id);
    return screen->isSelecting() ? screen : nullptr;
}

QImage selectionWithMenuAndLoupe() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = selectWord(stage, stage.open({}));
    if (!screen) {
        return {};
    }
    platform::EventInjector::advance(ReadBookViewController::kMenuAfterHandlesMs);
    // The loupe as a finger on the end handle shows it.
    TextSelectionEndBtn* end = screen->selectionBtn(1);
    MagnifyGlassManager::sharedView().addMagnifyingGlassAtPoint(
        end->convertPointToView(end->bounds().center(), screen->view()), screen->view());
    stage.settlePages();
    QImage image = stage.snapshot();
    screen->deselectAll();
    MagnifyGlassManager::resetSharedView();
    return image;
}

QImage lookupOverSelection() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    WordDictionaryManager::resetSharedInstance();
    ReadBookViewController* screen = selectWord(stage, stage.open({}));
    if (!screen) {
        return {};
    }
    screen->performAction(QString::fromLatin1(ReadBookViewController::kLookupAction), nullptr);
    stage.settlePages();
    QImage image = stage.snapshot();
    screen->setCurrPopover(nullptr);
    WordDictionaryManager::resetSharedInstance();
    return image;
}

const screenshot::Entry
    kSelectionEntry("reading-screen-selection",
                    "A word of the page selected by a long press: both handles, the selection menu "
                    "(笔记, 划线, 分享, 复制, 词典百科) above it and the loupe over the end handle",
                    selectionWithMenuAndLoupe);
const screenshot::Entry kLookupEntry(
    "reading-screen-lookup-popup",
    "The dictionary popup the selection menu opens over the selected word, offering the "
    "dictionaries",
    lookupOverSelection);

} // namespace

} // namespace readingscreenselectionentry
