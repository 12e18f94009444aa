// The reader's bookmark and note lists over a generated Chinese book, opened as the reading
// screen opens them: the bookmarks as the second segment of the catalogue panel
// (`reader --panel bookmarks`) and the reader's own notes in a panel on the right. Each in its
// sections, in edit mode with two rows selected, empty with its guide, and in the night theme.
// Phone: the panel covers the page with its buttons in the bottom bar; tablet: a sheet.

#include "tools/reader/CataloguePanel.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "data/ReadBookmark.h"
#include "data/UserPinProvider.h"
#include "notes/MyEpubNoteListVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "reader-tools/BaseReadSideVC.h"

#include <memory>

namespace notelistsentry {

namespace {

// Must stay above the highest number in kMarkedChapters, or mark() may find no such chapter and
// skip it.
constexpr int kChapterCount = 8;
constexpr qsizetype kChapterBytes = 6000;
// Shared by the stored notes, the stored bookmarks and the signed-in user below, so that all three
// belong to one account.
constexpr char kPin[] = "reader";
// The chapters that get marks, and the paragraphs marked in each.
constexpr int kMarkedChapters[] = {1, 2, 4};
// Two marks in each of three chapters make six in all. The first paragraph listed gets a note with
// text, the other a highlight alone.
constexpr int kMarkedParagraphs[] = {1, 4};
// Counted in QString units; a shorter paragraph is taken whole.
constexpr int kPassageLength = 60;
constexpr char kNoteText[] = "这里写得真好，值得反复读几遍。";

// One picture's settings, filled by position in the entries, so the order of the fields matters.
// The defaults give the filled list in theme 1, not in edit mode.
struct Look {
    qint64 theme = 1;
    bool editing = false;
    bool empty = false;
};

// Stands in for the app's account while a picture is made: a signed-in user with the same pin as
// the stored marks.
class Reader : public UserPinProvider {
public:
    QString currentUserPin() const override { return QString::fromLatin1(kPin); }
    bool isLoggedIn() const override { return true; }
};

// Stores bookmarks or notes at the marked paragraphs of the screen's book.
void mark(ReadBookViewController* screen, bool notes) {
    const std::shared_ptr<EPub> epub = screen->epub();
    // A negative ID marks a document and its absolute value is the document's own ID: -7 is stored
    // as document 7, while 7 is stored as ebook 7.
    const qint64 entity = screen->ebookID();
    RXDBManager& db = RXDBManager::sharedInstance();
    for (const int index : kMarkedChapters) {
        const std::shared_ptr<Chapter> chapter = epub->chapterWithChapterID(index);
        if (!chapter) {
            continue;
        }
        const QString title = epub->naviTitleOfChapter(chapter, 0);
        const QStringList paragraphs = chapter->paraStrings();
        for (const int para : kMarkedParagraphs) {
            // value() gives an empty string past the end of the list, so a chapter with fewer
            // paragraphs gets a mark with an empty passage instead of a failed access.
            const QString passage = paragraphs.value(para).left(kPassageLength);
            if (notes) {
                auto note =
                    entity < 0
                        ? BookNoteItem::initWithDocumentID(-entity, QString::fromLatin1(kPin))
                        : BookNoteItem::initWithEbookID(entity, QString::fromLatin1(kPin));
                note->setChapterID(index);
                note->setChapterItemRef(chapter->itemRef());
                note->setNaviTitle(title);
                // The highlight starts and ends in one paragraph, and its end offset is the length
                // of the passage, so a full 60-unit passage ends at offset 60 and agrees with the
                // digest.
                note->setStartParaIdx(para);
                note->setEndParaIdx(para);
                note->setEndOffsetInPara(quint64(passage.size()));
                note->setDigest(passage);
                note->setNoteContent(para == kMarkedParagraphs[0] ? QString::fromUtf8(kNoteText)
                                                                  : QString());
                // The age grows with the chapter number: chapter 1 is two hours back, chapter 2
                // three and chapter 4 five. Both marks of a chapter get the same offset, and the
                // bookmarks below follow the same rule.
                note->setUpdateDt(platform::Clock::current().now().addSecs(-3600 * (index + 1)));
                db.saveNoteToDatabase(*note);
            } else {
                ReadBookmark bookmark;
                bookmark.setupWithBook(*epub->bookModel(), QString::fromLatin1(kPin));
                bookmark.setChapterItemRef(chapter->itemRef());
                bookmark.setChapterTitle(title);
                bookmark.setParaIdx(para);
                bookmark.setDigest(passage);
                bookmark.setUpdatedAt(
                    platform::Clock::current().now().addSecs(-3600 * (index + 1)));
                db.saveBookmarkToDB(bookmark);
            }
        }
    }
}

// Selects the first row of the first two sections, as a reader about to delete them.
void selectTwo(platform::TableView* table) {
    // With one section only its first row is selected, and with none nothing happens. Each section
    // is taken to have at least one row.
    for (int section = 0; section < std::min(2, table->numberOfSections()); ++section) {
        table->selectRow(platform::IndexPath(section, 0), false,
                         platform::TableView::ScrollPosition::None);
        // The delegate is called directly as well, so that the list's own handling of a chosen row
        // runs and not just the table's selection.
        table->delegate()->didSelectRow(table, platform::IndexPath(section, 0));
    }
}

// The reader's notes as the one segment of a panel on the right, opened as the reading screen
// opens its notes panel.
MyEpubNoteListVC* openNotes(ReadBookViewController* screen) {
    const bool pad = platform::DeviceProfile::current().isPad();
    // The phone path needs this container to hold the panel; without one there is nothing to open
    // and the caller gets null. A tablet goes on without it, since the panel slides over the
    // screen itself.
    platform::SidePanelController* container =
        platform::SidePanelController::revealSideViewController(screen);
    if (!pad && !container) {
        return nullptr;
    }
    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    // Kept as a plain pointer because the owner gives the panel away below, while it is still
    // needed to set the segment and show it.
    SSRNavigationController* panel = made.get();
    ChildVCDirection::setSlideDirection(*panel, false);
    auto* notes = new MyEpubNoteListVC(QString(), screen->ebookID());
    notes->navigationItem()->setTitle(QString::fromUtf8(MyEpubNoteListVC::kTitle));
    notes->setUserPin(screen->userPin());
    if (pad) {
        // The screen becomes the panel's parent before the unique_ptr lets go, so the panel has an
        // owner throughout.
        panel->setParent(screen);
        made.release();
    } else {
        // On a phone the container receives the panel here, ahead of the push that brings it in.
        container->preloadViewController(made.release(),
                                         platform::SidePanelController::Side::Right);
    }
    // The list is put into the panel before either branch shows it, so the panel never appears
    // without its segment.
    panel->segmentVC()->setRootViewControllers({notes});
    if (pad) {
        panel->view()->setHidden(false);
        RXRightSlide::revealSlideVC(*screen, panel, false);
    } else {
        container->pushViewController(panel, platform::SidePanelController::Side::Right,
                                      BaseReadSideVC::offsetForSlide(), false);
    }
    return notes;
}

// Makes one picture: sets up account and theme, opens the book, stores the marks, opens the list,
// optionally enters edit mode, and takes the snapshot. The order matters, as each step relies on
// what the earlier ones left.
QImage draw(const Look& look, bool notes) {
    screenshot::StillFrame still;
    readershots::ReaderScreenStage stage;
    // The provider is global, so both ways out of this function install null again; a new early
    // return has to do the same, or the next entry would run with this user.
    UserPinProvider::install(std::make_shared<Reader>());
    ReaderManager::sharedManager().setReaderTheme(look.theme);
    generatedbook::Options options;
    options.chinese = true;
    // Eight chapters of equal size, one entry for each.
    options.chapterBytes.assign(kChapterCount, kChapterBytes);
    ReadBookViewController* screen = stage.open(options);
    if (!screen) {
        UserPinProvider::install(nullptr);
        return {};
    }
    // The marks are stored before the list is opened, so they are there when it first loads.
    if (!look.empty) {
        mark(screen, notes);
    }
    BaseReadSideVC* list = nullptr;
    if (notes) {
        list = openNotes(screen);
    } else {
        list = cataloguepanel::open(screen, {}, nullptr, false, cataloguepanel::Segment::Bookmarks)
                   .bookmarks;
    }
    stage.settlePages();
    // If the panel did not open, the picture is still taken, without the edit steps.
    if (list && look.editing) {
        // Edit mode is entered through the button's own touch event, the same path as a tap, and
        // must come before the rows are selected.
        list->editBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        selectTwo(list->tableView());
        // Settled a second time, so the snapshot shows the list after the change to edit mode and
        // the selection.
        stage.settlePages();
    }
    // Taken while the user is still installed, since the views may ask for the account as they
    // draw.
    QImage image = stage.snapshot();
    UserPinProvider::install(nullptr);
    return image;
}

const screenshot::Entry kBookmarks("reader-bookmarks",
                                   "The bookmarks segment: bookmarks of three chapters under "
                                   "their titles, with the time and the text where they were set",
                                   [] { return draw(Look{}, false); });
const screenshot::Entry kBookmarksEditing("reader-bookmarks-editing",
                                          "The bookmarks in edit mode, two rows selected, the "
                                          "delete button in the accent colour",
                                          [] {
                                              return draw(Look{1, true, false}, false);
                                          });
const screenshot::Entry kBookmarksGuide("reader-bookmarks-guide",
                                        "A book without bookmarks: the guide, no edit button", [] {
                                            return draw(Look{1, false, true}, false);
                                        });
const screenshot::Entry kBookmarksNight("reader-bookmarks-night",
                                        "The bookmarks in the night theme", [] {
                                            // Only the theme is given; editing and empty keep
                                            // their defaults of false.
                                            return draw(Look{ReaderManager::kNightTheme}, false);
                                        });
const screenshot::Entry kNotes("reader-my-notes",
                               "My notes: highlights and notes of three chapters under their "
                               "titles, with the time, the passage and the note's text",
                               [] { return draw(Look{}, true); });
const screenshot::Entry kNotesEditing("reader-my-notes-editing",
                                      "My notes in edit mode, two rows selected", [] {
                                          return draw(Look{1, true, false}, true);
                                      });
const screenshot::Entry kNotesEmpty("reader-my-notes-empty",
                                    "A book without notes: the hint, no edit button", [] {
                                        return draw(Look{1, false, true}, true);
                                    });
const screenshot::Entry kNotesNight("reader-my-notes-night", "My notes in the night theme",
                                    [] { return draw(Look{ReaderManager::kNightTheme}, true); });

} // namespace

} // namespace notelistsentry
