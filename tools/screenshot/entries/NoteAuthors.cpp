// The note authors over the reading screen, in the notes panel on the right (phone: over the
// page with the bottom bar; tablet: a sheet): the community notes segment with three imported
// authors and their note counts (and in edit mode with one author selected), and the list of
// readers who shared notes on a book ("导入书友笔记"), one of them imported before ("同步"),
// answered by the store server that the entries start next to this tool; each in the night
// theme too.

#include "tools/reader/RepliesSettled.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"
#include "tools/screenshot/entries/ReaderScreenStage.h"

#include "app/ChildVCDirection.h"
#include "app/RXRightSlide.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "notes/BookAllNoteAuthorsVC.h"
#include "notes/ImportNotesManagerVC.h"
#include "notes/MyEpubNoteListVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/net/Reachability.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"
#include "reader-tools/SSRNavigationController.h"
#include "ui/QVSegmentedViewController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>

#include <memory>

namespace noteauthorsentry {

namespace {

// Chooses how far `notesPanel()` goes: Community stops once the panel is open, CommunityEditing
// also selects an author, and Authors pushes the list of sharing readers and is the only one to
// start a server.
enum class Kind { Community, CommunityEditing, Authors };

// Used for the signed-in user, the server's sign-in and the owner of the imported authors; these
// must agree for the imports to belong to the reader being shown.
const QString kReader = QStringLiteral("reader");
// The store server's first catalogue book, whose shared notes the authors page lists.
constexpr qint64 kCatalogueBookID = 1;
constexpr int kRepliesTimeoutMs = 15000;

struct Author {
    // Set to 0 in `kSharing`, where it is not read: those readers are known to the server by name.
    qint64 id;
    const char* nickName;
    // How many notes to create for this author, which is the count the row is meant to show.
    int notes;
};
// The imported authors of the community notes segment.
constexpr Author kImported[] = {{2001, "林间听雨", 12}, {2002, "半山书客", 3}, {2003, "阿青", 1}};
// Readers who shared notes on the catalogue book (besides the server's seeded ones), with how
// many.
constexpr Author kSharing[] = {{0, "林间听雨", 12}, {0, "半山书客", 7}, {0, "读书的猫", 4}};

struct SignedInReader : UserPinProvider {
    QString currentUserPin() const override { return kReader; }
    bool isLoggedIn() const override { return true; }
};

// Stores `count` separate notes for one author, each with its own chapter reference and server id,
// so the author's number comes from real rows.
void addNotes(qint64 ebookID, qint64 authorID, int count) {
    for (int i = 0; i < count; ++i) {
        const QString pin = QStringLiteral("author%1").arg(authorID);
        // The generated book is an imported document: its entity id is minus its local id.
        const std::shared_ptr<BookNoteItem> note =
            ebookID < 0 ? BookNoteItem::initWithDocumentID(-ebookID, pin)
                        : BookNoteItem::initWithEbookID(ebookID, pin);
        note->setAuthorID(authorID);
        note->setChapterItemRef(QStringLiteral("chapter%1").arg(i));
        note->setEndOffsetInPara(8);
        // Keeps ids apart between authors as long as each has at most 100 notes: author 2001 gets
        // 200100 to 200111 for 12 notes, and author 2002 starts at 200200.
        note->setNoteServerID(authorID * 100 + i);
        note->setIsImported(true);
        RXDBManager::sharedInstance().saveNoteToDatabase(*note);
    }
}

// Each author needs two things under the same id: the import record that ties the author to
// `kReader` and this book, and the notes to count.
void importAuthors(qint64 ebookID) {
    for (const Author& author : kImported) {
        std::shared_ptr<RXUser> user = RXUser::initWithUserID(author.id);
        user->setNickName(QString::fromUtf8(author.nickName));
        RXDBManager::sharedInstance().saveImportNoteWithUserPin(kReader, user, ebookID);
        addNotes(ebookID, author.id, author.notes);
    }
}

// Readers with public notes on the catalogue book.
void shareNotes(const screenshot::LoopbackStoreServer& server) {
    // The reader's own sign-in comes first; the accounts made below are other people whose notes
    // the reader will see.
    server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), kReader}});
    int number = 0;
    for (const Author& author : kSharing) {
        // Numbers start at 1, giving sharer1 to sharer3. The same name goes into both posts, which
        // ties the nickname to the seeded notes.
        const QString name = QStringLiteral("sharer%1").arg(++number);
        server.post(QStringLiteral("/__test/account/profile"),
                    {{QStringLiteral("user_name"), name},
                     {QStringLiteral("nick_name"), QString::fromUtf8(author.nickName)}});
        server.post(QStringLiteral("/__test/notes/seed"),
                    {{QStringLiteral("user_name"), name},
                     {QStringLiteral("book_id"), QString::number(kCatalogueBookID)},
                     {QStringLiteral("count"), QString::number(author.notes)},
                     {QStringLiteral("is_private"), QStringLiteral("0")}});
    }
}

// The notes panel on the right of the reading screen with its two segments.
ImportNotesManagerVC* openNotesPanel(ReadBookViewController* reader) {
    // Tablet and phone differ in who holds the panel: on a tablet the reader becomes its parent
    // and it slides in as a sheet, on a phone the side container takes it. The result is null only
    // on a phone without such a container, and callers must check for it.
    const bool pad = platform::DeviceProfile::current().isPad();
    platform::SidePanelController* container =
        platform::SidePanelController::revealSideViewController(reader);
    if (!pad && !container) {
        return nullptr;
    }
    std::unique_ptr<SSRNavigationController> made =
        SSRNavigationController::naviControllerForReader();
    // Both branches below release `made`, so this plain pointer is what the rest of the function
    // uses.
    SSRNavigationController* panel = made.get();
    ChildVCDirection::setSlideDirection(*panel, false);
    auto* community = new ImportNotesManagerVC(kReader, reader->ebookID());
    community->navigationItem()->setTitle(QString::fromUtf8(ImportNotesManagerVC::kTitle));
    auto* mine = new MyEpubNoteListVC(QString(), reader->ebookID());
    mine->navigationItem()->setTitle(QString::fromUtf8(MyEpubNoteListVC::kTitle));
    if (pad) {
        // The reader is made the parent before the pointer is released, so the panel is never
        // without an owner.
        panel->setParent(reader);
        made.release();
    } else {
        container->preloadViewController(made.release(),
                                         platform::SidePanelController::Side::Right);
    }
    // The community segment goes first, ahead of the reader's own notes.
    panel->segmentVC()->setRootViewControllers({community, mine});
    if (pad) {
        panel->view()->setHidden(false);
        RXRightSlide::revealSlideVC(*reader, panel, false);
    } else {
        container->pushViewController(panel, platform::SidePanelController::Side::Right,
                                      BaseReadSideVC::offsetForSlide(), false);
    }
    // The caller may use this pointer but does not own it; it goes away with the panel.
    return community;
}

// Waits for the replies under `root` while driving two clocks: the event loop, which needs real
// time for the network, and the stage's own clock, which moves only when advanced. The wait is
// limited by `kRepliesTimeoutMs`.
void settleReplies(readershots::ReaderScreenStage& stage, const platform::View& root) {
    QElapsedTimer clock;
    clock.start();
    qint64 advanced = 0;
    readertool::waitUntilSettled([&root] { return readertool::repliesSettled(root); },
                                 kRepliesTimeoutMs,
                                 [&](int ms) {
                                     QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
                                     // Passes on just the time since the last step: if the timer
                                     // reads 30 ms and then 50, the stage moves by 30 and then by
                                     // 20.
                                     stage.clock().advance(clock.elapsed() - advanced);
                                     advanced = clock.elapsed();
                                 });
}

// Sets up the server, the user and the network state before the stage opens the book, and
// withdraws user and network state only after the inner block has destroyed the stage, so the
// screen never outlives what it reads from.
QImage notesPanel(Kind kind, qint64 theme) {
    screenshot::StillFrame still;
    // Declared outside the inner block so that it keeps running until the screen has gone. It
    // stays empty for the community kinds, whose authors come from the local database.
    std::optional<screenshot::LoopbackStoreServer> server;
    if (kind == Kind::Authors) {
        server.emplace();
        if (server->isReady()) {
            shareNotes(*server);
        }
    }
    UserPinProvider::install(std::make_shared<SignedInReader>());
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    // Outlives the stage. It stays a null image if the book could not be opened.
    QImage image;
    {
        readershots::ReaderScreenStage stage;
        // Set before the book is opened, so the screen is built in the right theme from the start.
        ReaderManager::sharedManager().setReaderTheme(theme);
        generatedbook::Options options;
        options.chinese = true;
        ReadBookViewController* screen = stage.open(options);
        if (screen) {
            // Needs the id of the opened book, so it follows `open()`, and it comes before the
            // panel so that the authors are stored when the list is first built.
            importAuthors(screen->ebookID());
            ImportNotesManagerVC* community = openNotesPanel(screen);
            stage.settlePages();
            if (community && kind == Kind::CommunityEditing) {
                community->onTapEditUsers();
                // Edit mode comes first, then row 1, the second author. The table gets the
                // selection and the controller's own handler gets the same path, as a tap would
                // do.
                community->tableView()->selectRow(platform::IndexPath(0, 1), false,
                                                  platform::TableView::ScrollPosition::None);
                community->didSelectRow(community->tableView(), platform::IndexPath(0, 1));
            }
            if (community && kind == Kind::Authors) {
                auto* authors = new BookAllNoteAuthorsVC(kCatalogueBookID);
                community->navigationController()->pushViewController(authors, false);
                // The user list is filled by the server's reply, so it must have arrived before
                // `allUsers()` is read below.
                settleReplies(stage, *authors->view());
                // One of them was imported before: the row offers to fetch the notes again.
                if (authors->allUsers().size() > 1) {
                    RXDBManager::sharedInstance().saveImportNoteWithUserPin(
                        kReader, authors->allUsers()[1], kCatalogueBookID);
                    // The rows were built before the import record existed, so they are built
                    // again to show 同步 on the second one.
                    authors->tableView()->reloadData();
                }
            }
            // Settles a second time, because selecting a row or pushing the authors page happened
            // after the first.
            stage.settlePages();
            image = stage.snapshot();
        }
    }
    // Both settings are global, so they are withdrawn here for the entries that run later.
    platform::Reachability::shared().setOverride(std::nullopt);
    UserPinProvider::install(nullptr);
    return image;
}

// Every entry makes its own stage through `notesPanel()`, so their order does not matter; a night
// entry differs from its counterpart only in the theme argument.
const screenshot::Entry kCommunity("notes-community",
                                   "The community notes segment: \"显示所有笔记\" off, "
                                   "\"导入书友笔记\", and three imported authors with their note "
                                   "counts under \"已导入的笔记\"",
                                   [] { return notesPanel(Kind::Community, 1); });
const screenshot::Entry kCommunityEditing("notes-community-editing",
                                          "The community notes segment in edit mode: \"选择用户\", "
                                          "the author rows alone, the second selected, \"移除\" "
                                          "lit",
                                          [] { return notesPanel(Kind::CommunityEditing, 1); });
const screenshot::Entry
    kCommunityNight("notes-community-night", "The community notes segment in the night theme",
                    [] { return notesPanel(Kind::Community, ReaderManager::kNightTheme); });
const screenshot::Entry kAuthors("notes-authors",
                                 "\"导入书友笔记\": the readers who shared notes on a book with "
                                 "their counts, \"导入\" buttons, the second one imported before "
                                 "(\"同步\")",
                                 [] { return notesPanel(Kind::Authors, 1); });
const screenshot::Entry
    kAuthorsNight("notes-authors-night", "\"导入书友笔记\" in the night theme",
                  [] { return notesPanel(Kind::Authors, ReaderManager::kNightTheme); });

} // namespace

} // namespace noteauthorsentry
