// Screenshot entries of a community user's book lists and reading journeys against the store
// server: the read list with stars and note counts, the wished list, an empty list and the
// note-book list; the reader's own journey with its sheet over a note, another reader's
// journey, and a journey without notes.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/LoopbackStoreServer.h"

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "app/NKNavigationController.h"
#include "community/experience/SingleBookReadJourneyVC.h"
#include "community/people/HadReadBookListVC.h"
#include "community/people/NotesSortedByBookVC.h"
#include "community/people/WisthReadBookListVC.h"
#include "data/RXUser.h"

#include "platform/core/Json.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <functional>

namespace userbooklistsentry {

namespace {

// Each name is used both as the user_name sent to the server and as the pin set on the client's
// user objects, so the two sides agree on who is meant.
const QString kReader = QStringLiteral("reader");
const QString kAuthor = QStringLiteral("author");
const QString kNobody = QStringLiteral("nobody");

// Runs the events for the full time even when nothing is left to do, since a reply from the server
// may come in at any point. There is no condition to end it early.
void runEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A reply without a user_id gives 0, the same value that People starts with.
qint64 userIdOf(const QByteArray& reply) {
    return platform::Json::parse(reply).value.toMap().value(QStringLiteral("user_id")).toLongLong();
}

// Posts one book mark and hands back the id found in the reply. This is how seed learns the
// numeric ids, as the test calls themselves name users by pin.
qint64 mark(const screenshot::LoopbackStoreServer& server, const QString& pin, qint64 book,
            int kind, int rating) {
    return userIdOf(server.post(QStringLiteral("/__test/mark-books"),
                                {{QStringLiteral("user_name"), pin},
                                 {QStringLiteral("book_id"), QString::number(book)},
                                 {QStringLiteral("mark"), QString::number(kind)},
                                 {QStringLiteral("rating"), QString::number(rating)}}));
}

// Posts one note under a chapter. The itemref is derived from the chapter number, so chapter 2
// becomes "c2", and the quoted sentence is the same for each note.
void note(const screenshot::LoopbackStoreServer& server, const QString& pin, qint64 book,
          int chapter, const char* chapterName, const char* content, bool isPrivate) {
    server.post(
        QStringLiteral("/__test/notes/note"),
        {{QStringLiteral("user_name"), pin},
         {QStringLiteral("book_id"), QString::number(book)},
         {QStringLiteral("chapter_id"), QString::number(chapter)},
         {QStringLiteral("chapter_itemref"), QStringLiteral("c%1").arg(chapter)},
         {QStringLiteral("chapter_name"), QString::fromUtf8(chapterName)},
         {QStringLiteral("content"), QString::fromUtf8(content)},
         {QStringLiteral("quote_text"), QString::fromUtf8("学而时习之，不亦说乎")},
         {QStringLiteral("is_private"), isPrivate ? QStringLiteral("1") : QStringLiteral("0")}});
}

struct People {
    qint64 reader = 0;
    qint64 author = 0;
    qint64 nobody = 0;
};

// Fills a fresh server and signs the reader in on both sides. It has to run before a page is
// built, because the pages are given the ids it returns and send their requests against this data.
People seed(const screenshot::LoopbackStoreServer& server) {
    People people;
    people.reader = mark(server, kReader, 1, 2, 5);
    people.author = mark(server, kAuthor, 1, 2, 4);
    mark(server, kAuthor, 2, 2, 3);
    mark(server, kAuthor, 3, 2, 0);
    mark(server, kAuthor, 5, 1, 0);
    mark(server, kAuthor, 6, 1, 0);
    // The user with empty lists still needs an id, and that comes from the reply to a mark. So a
    // book is marked here, and the next request takes the mark away again.
    people.nobody = mark(server, kNobody, 1, 1, 0);
    server.post(QStringLiteral("/__test/mark-books"),
                {{QStringLiteral("user_name"), kNobody},
                 {QStringLiteral("book_id"), QStringLiteral("1")},
                 {QStringLiteral("mark"), QStringLiteral("1")},
                 {QStringLiteral("unmark"), QStringLiteral("1")}});
    // Both users get the same notes on book 1: two in chapter 1, one of them private, and one in
    // chapter 2. The two journeys then differ by who is looking, not by their data.
    for (const QString& pin : {kReader, kAuthor}) {
        note(server, pin, 1, 1, "学而第一", "温故而知新。", false);
        note(server, pin, 1, 1, "学而第一", "有朋自远方来，不亦乐乎。", true);
        note(server, pin, 1, 2, "为政第二", "为政以德，譬如北辰。", false);
        // The totals are sent as figures of their own, so notes_count has to be kept at 3 by hand
        // when the notes above change. The reading time of 5400 seconds is an hour and a half.
        server.post(QStringLiteral("/__test/reading-data"),
                    {{QStringLiteral("user_name"), pin},
                     {QStringLiteral("book_id"), QStringLiteral("1")},
                     {QStringLiteral("total_time_in_seconds"), QStringLiteral("5400")},
                     {QStringLiteral("notes_count"), QStringLiteral("3")},
                     {QStringLiteral("rating"), QStringLiteral("4")},
                     {QStringLiteral("content"), QString::fromUtf8("好书")}});
    }
    // Puts notes on a second book, so the author's noted books amount to more than one row.
    note(server, kAuthor, 2, 1, "第一章", "开篇。", false);
    // The server's session and the client's current user are set separately and must name the same
    // person. The client half is shared state that outlives this call, which is why both sheets
    // reset it when they are done.
    server.post(QStringLiteral("/__test/sign-in"), {{QStringLiteral("user_name"), kReader}});
    auto reader = std::make_shared<QVUserModel>();
    reader->setUserPin(kReader);
    reader->setUserID(people.reader);
    UserManager::sharedUserManager().setCurrentLoginUser(reader);
    return people;
}

std::shared_ptr<RXUser> user(qint64 id, const QString& pin) {
    std::shared_ptr<RXUser> made = RXUser::initWithUserID(id);
    made->setUserPin(pin);
    return made;
}

// `page` pushed over a root page in a window, its requests answered; `then` runs before the
// picture is taken.
QImage panel(platform::ViewController* page, const std::function<void()>& then = {}) {
    screenshot::StillFrame still;
    auto* navigation = new NKNavigationController(new platform::ViewController());
    platform::Window window;
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // Pushed without animation, after the window has been laid out, so the page gets its final
    // size at once and has a root page beneath it to go back to.
    navigation->pushViewController(page, false);
    runEventsFor(1500);
    // The default argument is an empty function, which tests false. A given one runs after the
    // first wait, when the replies have had time to fill the page, and gets 500 ms more for what
    // it opens.
    if (then) {
        then();
        runEventsFor(500);
    }
    return screenshot::snapshot(window);
}

// Draws four pages against one seeded server. The elements of a braced list are evaluated from
// left to right, so each panel is finished and its window gone before the next page is built.
QImage bookListsSheet() {
    screenshot::LoopbackStoreServer server;
    if (!server.isReady()) {
        return {};
    }
    const People people = seed(server);
    QImage image =
        screenshot::sideBySide({panel(new HadReadBookListVC(user(people.author, kAuthor))),
                                panel(new WisthReadBookListVC(user(people.author, kAuthor))),
                                panel(new WisthReadBookListVC(user(people.nobody, kNobody))),
                                panel(new NotesSortedByBookVC(user(people.author, kAuthor)))},
                               QColor(Qt::gray));
    // Signs out after the last picture, as the user manager is shared and a later entry would
    // otherwise start with this reader signed in.
    UserManager::sharedUserManager().setCurrentLoginUser(nullptr);
    return image;
}

QImage journeySheet() {
    screenshot::LoopbackStoreServer server;
    if (!server.isReady()) {
        return {};
    }
    const People people = seed(server);
    // Held in a variable because the row is selected on this very page: panel calls the lambda
    // while its window is still up, after the first wait.
    auto* own = new SingleBookReadJourneyVC(1, people.reader);
    // The last panel pairs the user without marks with book 4, for which seed posts nothing, so
    // that journey has no notes to show.
    QImage image = screenshot::sideBySide(
        {panel(own, [own] { own->didSelectRow(own->tableView(), platform::IndexPath(1, 0)); }),
         panel(new SingleBookReadJourneyVC(1, people.author)),
         panel(new SingleBookReadJourneyVC(4, people.nobody))},
        QColor(Qt::gray));
    UserManager::sharedUserManager().setCurrentLoginUser(nullptr);
    return image;
}

// The constant gives the registering call a place to run during static initialisation; the sheets
// themselves are handed over as functions and drawn later.
const bool kUserBookListsRegistered = screenshot::addInBothEditions({
    {"user-book-lists",
     "A user's read books with stars and note counts, wished books, an empty list, noted books",
     bookListsSheet},
    {"reading-journey",
     "The reader's own journey with the sheet of a note, another reader's journey, an empty one",
     journeySheet},
});

} // namespace

} // namespace userbooklistsentry
