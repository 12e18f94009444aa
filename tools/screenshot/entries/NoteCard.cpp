// The note card over the first page of the generated Chinese book, in its popover pointing at a
// word of the page as the reading screen shows it for a tapped highlight: the reader's own notes
// with the paging row (the second of three, a public note); another reader's note with the
// author's avatar and name and the like state; and another reader's notes in the night theme.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "data/RXUser.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "notes/BookStickNoteViewController.h"
#include "notes/NoteStickPopoverDelegate.h"
#include "ui/RXAppearance.h"

#include "platform/components/PopoverPresenter.h"
#include "platform/views/PopoverPresentationController.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace notecardentry {

namespace {

// The account the reader's own notes are made under. othersNotes() does not use it and sets an
// author ID instead.
const QString kReaderPin = QStringLiteral("reader");

struct Note {
    const char* content;
    bool isPublic;
};

// ownNotes() takes the whole table in this order, so the order decides what the card shows: one
// step on from the first note reaches the public one with blank lines. The last has no text of its
// own.
const Note kOwnNotes[] = {
    {"这一段写得真好，回头再读一遍。", false},
    {"作者在这里埋下了伏笔：\n雨夜里的那封信，直到最后一章才揭开。\n\n记下来，读完再对照。", true},
    {"", false},
};

// othersNotes() indexes this table directly with its count, so a shot may ask for at most two
// notes unless lines are added here.
const char* const kOthersNotes[] = {
    "同感！每次读到这里都会停下来想一想，人物的选择其实早有端倪。",
    "第二遍读才注意到这一句。",
};

// The author of the other readers' notes, with an avatar drawn into a file.
class AuthorDelegate : public NoteStickPopoverDelegate {
public:
    // Draws the avatar, saves it as avatar.png in the given folder and hands the author a file URL
    // to it. The folder therefore has to exist now and stay until the card has loaded the picture.
    explicit AuthorDelegate(const QString& folder) {
        author_ = RXUser::initWithUserID(8001);
        author_->setNickName(QStringLiteral("青衫读书人"));
        QImage avatar(120, 120, QImage::Format_ARGB32_Premultiplied);
        avatar.fill(QColor(120, 164, 200));
        {
            // The inner scope ends the painter before the image is saved, so the drawing is
            // finished by then.
            QPainter painter(&avatar);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(250, 236, 214));
            painter.drawEllipse(QPointF(60, 48), 24, 24);
            // The shoulders: the ellipse runs from y 78 to 148, past the image's 120, so its lower
            // part is cut off by the edge.
            painter.drawEllipse(QRectF(20, 78, 80, 70));
        }
        const QString path = folder + QStringLiteral("/avatar.png");
        avatar.save(path, "PNG");
        author_->setAvatarURL(QUrl::fromLocalFile(path));
    }
    // Gives the same author whichever note is asked about.
    std::shared_ptr<RXUser> userForPoppedNote(const std::shared_ptr<BookNoteItem>&) override {
        return author_;
    }

private:
    std::shared_ptr<RXUser> author_;
};

NotePageLocationInfo::Notes ownNotes() {
    NotePageLocationInfo::Notes notes;
    for (const Note& made : kOwnNotes) {
        auto note = BookNoteItem::initWithEbookID(42, kReaderPin);
        note->setNoteContent(QString::fromUtf8(made.content));
        note->setAllowedToShare(made.isPublic);
        // A fixed time, so that the date on the card does not change from run to run.
        note->setUpdateDt(QDateTime(QDate(2026, 12, 13), QTime(21, 4, 36)));
        notes.push_back(note);
    }
    return notes;
}

NotePageLocationInfo::Notes othersNotes(int count) {
    NotePageLocationInfo::Notes notes;
    for (int i = 0; i < count; ++i) {
        auto note = BookNoteItem::initWithEbookID(42, QString());
        note->setNoteContent(QString::fromUtf8(kOthersNotes[i]));
        // The same ID as the author built in AuthorDelegate; change the two together.
        note->setAuthorID(8001);
        note->setNoteServerID(9100 + i);
        note->setIsImported(true);
        note->setSkinType(1);
        // Only the first note is liked, so a card with two notes holds both states of the heart.
        note->setIsRecommendedByMySelf(i == 0);
        notes.push_back(note);
    }
    return notes;
}

// One picture's settings, filled by position in the entries below, so the order of the fields
// matters. The notes count is read only for imported notes; pagesOn is how many times the card is
// paged forward before it is shown.
struct Shot {
    qint64 theme = 1;
    bool imported = false;
    int notes = 1;
    int pagesOn = 0;
};

QImage noteCard(const Shot& shot) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    // The theme is set before the screen is opened, so the page is first built in it.
    ReaderManager::sharedManager().setReaderTheme(shot.theme);
    generatedbook::Options options;
    options.chinese = true;
    ReadBookViewController* screen = stage.open(options);
    RXAttribtedTextView* page = screen ? screen->pageView(1) : nullptr;
    if (!page) {
        return {};
    }
    RXAppearance::setupDefaultPopoverAppearance();
    // The tapped place: a word on the page's lower half, so the card opens above it.
    const QPointF at(page->bounds().center().x(), page->bounds().height() * 0.62);
    QRectF word = page->frameOfCharacterAtIndex(page->getGlyIdxInPoint(at, false));
    // Where no character is found at the point, a small box of 16 by 20 stands in, so the popover
    // still has something to point at.
    if (word.isEmpty()) {
        word = QRectF(at, QSizeF(16, 20));
    }
    // The popover is anchored in the page's coordinates, so the rectangle is carried over from the
    // content view.
    word = page->contentView()->convertRectToView(word, page);

    // Declared before the delegate and the popover, so it is destroyed after them: the avatar file
    // exists as long as the card can ask for it.
    QTemporaryDir folder;
    AuthorDelegate delegate(folder.path());
    auto info = std::make_shared<NotePageLocationInfo>(
        shot.imported ? othersNotes(shot.notes) : ownNotes(), shot.imported);
    auto* card = new BookStickNoteViewController(info);
    card->setDelegate(&delegate);
    card->caculateContentPopoverSize();
    for (int i = 0; i < shot.pagesOn; ++i) {
        card->onTapNextNoteBtn(nullptr);
    }
    platform::PopoverPresenter popover(card);
    popover.setPassthroughViews({page});
    popover.presentPopoverFromRect(word, page,
                                   platform::PopoverPresentationController::ArrowUp |
                                       platform::PopoverPresentationController::ArrowDown,
                                   false);
    stage.settlePages();
    return stage.snapshot();
}

const screenshot::Entry kOwn("note-card-own",
                             "The reader's own notes at a place: the second of three (a public "
                             "note with blank lines) with the actions and the paging row",
                             [] {
                                 // One step on from the first of the three own notes gives the
                                 // second.
                                 return noteCard(Shot{1, false, 3, 1});
                             });
const screenshot::Entry kOther("note-card-other",
                               "Another reader's note: avatar, name, liked heart, comment button",
                               [] {
                                   return noteCard(Shot{1, true, 1, 0});
                               });
const screenshot::Entry kNight("note-card-night",
                               "Two notes of another reader over the page in the night theme", [] {
                                   return noteCard(Shot{ReaderManager::kNightTheme, true, 2, 0});
                               });

} // namespace

} // namespace notecardentry
