// The note marks of the real reading screen on the generated English book, on the device in use:
// the first page with the reader's own notes (solid green underlines) and other readers' notes
// (dotted grey underlines), tip buttons beside the marks with text (three starting on one line
// stacked); the note menu over an own note; and the note card over the page after a tip button
// was tapped.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/RXNoteTipButton.h"
#include "data/BookNoteItem.h"
#include "epub/Chapter.h"

#include "platform/views/EventInjector.h"
#include "platform/views/MenuController.h"

#include <QtGui/QImage>

#include <memory>
#include <utility>

namespace readingscreennotemarksentry {

namespace {

const QString kImportedAuthor = QStringLiteral("8001");

// A note of the chapter over its characters [start, end).
std::shared_ptr<BookNoteItem> noteOver(Chapter& chapter, qint64 start, qint64 end,
                                       const QString& content, bool imported) {
    // Marks are told apart by their first note's local id.
    static qint32 lastID = 0;
    auto note = BookNoteItem::initWithEbookID(1, QStringLiteral("reader"));
    note->setNoteID(++lastID);
    const platform::TextRange from = chapter.paraPositionWithOffsetInChapter(start);
    const platform::TextRange to = chapter.paraPositionWithOffsetInChapter(end);
    note->setChapterID(chapter.chapterIndex());
    note->setChapterItemRef(chapter.itemRef());
    note->setStartParaIdx(quint64(from.location));
    note->setStartOffsetInPara(quint64(from.length));
    note->setEndParaIdx(quint64(to.location));
    note->setEndOffsetInPara(quint64(to.length));
    note->setNoteContent(content);
    if (imported) {
        note->setSkinType(ReadBookViewController::kOtherReadersSkin);
        note->setIsImported(true);
        chapter.importedNotes()[kImportedAuthor].push_back(note);
    } else {
        chapter.notes().push_back(note);
    }
    return note;
}

// Own and imported notes over the first page, by fractions of the page's characters.
std::shared_ptr<BookNoteItem> markFirstPage(ReadBookViewController* screen) {
    const std::shared_ptr<Chapter> chapter = screen->curChapter();
    const platform::TextRange page = chapter->getRangeWithPageIdx(screen->curPageIdxInChapter());
    const auto at = [&](double fraction) {
        return page.location + qint64(double(page.length) * fraction);
    };
    // Three on one line: their buttons stack.
    noteOver(*chapter, at(0.05), at(0.05) + 6, QStringLiteral("开头这句定下了全书的调子。"), false);
    noteOver(*chapter, at(0.05) + 10, at(0.05) + 18, QStringLiteral("Agreed."), true);
    noteOver(*chapter, at(0.05) + 22, at(0.05) + 30, QStringLiteral("Look this up."), false);
    // A highlight without text: no button.
    noteOver(*chapter, at(0.3), at(0.38), QString(), false);
    // Own and imported on the same words.
    const auto own = noteOver(*chapter, at(0.5), at(0.62),
                              QStringLiteral("The turn of the chapter starts here."), false);
    noteOver(*chapter, at(0.52), at(0.6), QStringLiteral("Same words, another reader."), true);
    noteOver(*chapter, at(0.8), at(0.9), QString(), true);
    screen->setNeedsDisplayNotesAll();
    return own;
}

// Opens the book, marks its first page and waits for the pages; the screen and the own note
// whose words another reader marked too, or null.
std::pair<ReadBookViewController*, std::shared_ptr<BookNoteItem>>
openMarked(readershots::ReaderScreenStage& stage) {
    ReadBookViewController* screen = stage.open({});
    if (!screen) {
        return {};
    }
    const auto own = markFirstPage(screen);
    stage.settlePages();
    return {screen, own};
}

QImage marksPage() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    return openMarked(stage).first ? stage.snapshot() : QImage();
}

// The menu shows only items a responder can perform: this picture stands in for the first
// responder and answers every item, so the menu shows whatever the screen answers today.
class NoteMenuResponder : public platform::View, public platform::MenuResponder {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const QString&, QObject*) override { return true; }
    void performAction(const QString&, QObject*) override {}
};

QImage noteMenu() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    const auto [screen, own] = openMarked(stage);
    if (!screen) {
        return {};
    }
    RXAttribtedTextView* page = screen->pageView(1);
    auto* responder = new NoteMenuResponder;
    page->addSubview(responder);
    responder->becomeFirstResponder();
    screen->showNoteActionsMenu(own, page->noteRect(*own));
    stage.settlePages();
    return stage.snapshot();
}

QImage noteCard() {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    ReadBookViewController* screen = openMarked(stage).first;
    if (!screen) {
        return {};
    }
    RXAttribtedTextView* page = screen->pageView(1);
    if (page->noteBtns().empty() || !page->noteBtns().front()) {
        return {};
    }
    platform::EventInjector touches(&stage.window());
    touches.tapView(page->noteBtns().front());
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kMarks("reader-note-marks",
                               "The first page with own notes (solid green) and other readers' "
                               "notes (dotted grey), tip buttons beside the marks with text",
                               marksPage);
const screenshot::Entry kMenu("reader-note-menu",
                              "The note menu (note, share, copy, delete) over an own note",
                              noteMenu);
const screenshot::Entry kCard("reader-note-card",
                              "The note card over the page after a tap on the first tip button",
                              noteCard);

} // namespace

} // namespace readingscreennotemarksentry
