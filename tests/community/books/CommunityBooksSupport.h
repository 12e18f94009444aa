#pragma once
// What the tests of a user's book lists and reading journeys share: a store server of the
// fixture's own with "reader" signed in (the app's session, current user and pin), readers and
// their marks and notes made through the server's hooks, calls of the community routes, and a
// page shown at the root of a navigation controller in a window.

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "app/NKNavigationController.h"
#include "data/RXUser.h"
#include "net/RXRequest.h"
#include "platform/core/Json.h"
#include "platform/net/CookieStore.h"
#include "tests/notes/NoteAuthorsSupport.h"
#include "tests/support/ClockedWait.h"

#include <gtest/gtest.h>

namespace communitybooks {

inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

inline void settle(qint64 ms = 500) {
    for (qint64 step = 0; step < ms; step += 50) {
        testsupport::testClock().advance(50);
        testsupport::processEvents();
    }
}

// A page at the root of a navigation controller in a window.
template <class Page>
struct Shown {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<Page> page;
    QPointer<NKNavigationController> navigation;
    explicit Shown(Page* made)
        : page(made) {
        navigation = new NKNavigationController(page, window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    ~Shown() {
        platform::ProgressHud::dismiss();
        settle(600);
    }
    platform::TableView* table() { return page->tableView(); }
    // The page's request answered (pages keep a finished list request, so "not running").
    bool answered() {
        return testsupport::waitUntil(
            [this] { return page && (!page->request() || !page->request()->isRunning()); });
    }
    platform::ViewController* top() { return navigation->topViewController(); }
};

struct Reply {
    qint64 code = -100; // -100: no answer
    QString message;
    QVariantMap fields;
};

class CommunityBooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        readerId_ = markBook(kReader, 1, 2);
        ASSERT_GT(readerId_, 0);
        logIn(kReader, readerId_);
    }
    void TearDown() override { logOut(); }

    void logIn(const QString& pin, qint64 id) {
        platform::CookieStore::shared().deleteAllCookies();
        ASSERT_TRUE(noteauthors::signIn(server_, pin));
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin);
        user->setUserID(id);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        auto reader = std::make_shared<noteauthors::Reader>();
        reader->pin = pin;
        UserPinProvider::install(reader);
    }
    void logOut() {
        platform::CookieStore::shared().deleteAllCookies();
        UserManager::sharedUserManager().setCurrentLoginUser(nullptr);
        UserPinProvider::install(nullptr);
    }

    // Marks a catalogue book for `pin` (1 wished, 2 read); the user's id.
    qint64 markBook(const QString& pin, qint64 bookId, int mark, int rating = 0) {
        const auto reply = server_.hook("POST", QStringLiteral("/mark-books"),
                                        {{QStringLiteral("user_name"), pin},
                                         {QStringLiteral("book_id"), QString::number(bookId)},
                                         {QStringLiteral("mark"), QString::number(mark)},
                                         {QStringLiteral("rating"), QString::number(rating)}});
        return reply.ok() ? reply.json.value(QStringLiteral("user_id")).toLongLong() : 0;
    }
    struct Note {
        qint64 bookId = 1;
        qint64 chapterId = 1;
        QString itemRef;
        QString chapterName;
        bool isPrivate = false;
        QString documentSign; // with documentId: a note of an imported document
        qint64 documentId = 0;
    };
    // Stores a note of `pin`; its server id.
    qint64 addNote(const QString& pin, const Note& note) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("user_name"), pin},
            {QStringLiteral("chapter_id"), QString::number(note.chapterId)},
            {QStringLiteral("chapter_itemref"), note.itemRef},
            {QStringLiteral("chapter_name"), note.chapterName},
            {QStringLiteral("content"), QStringLiteral("note")},
            {QStringLiteral("is_private"),
             note.isPrivate ? QStringLiteral("1") : QStringLiteral("0")}};
        if (note.documentId > 0) {
            fields << qMakePair(QStringLiteral("document_sign"), note.documentSign)
                   << qMakePair(QStringLiteral("document_id"), QString::number(note.documentId));
        } else {
            fields << qMakePair(QStringLiteral("book_id"), QString::number(note.bookId));
        }
        const auto reply = server_.hook("POST", QStringLiteral("/notes/note"), fields);
        return reply.ok() ? reply.json.value(QStringLiteral("id")).toLongLong() : 0;
    }
    // A community call through the app's request, waited for.
    Reply call(qint32 method, const QString& path, const QVariantMap& params) {
        auto request = RXRequest::initWithMethod(method, path);
        request->setParameters(params);
        Reply reply;
        bool done = false;
        request->setCompletionBlock([&](const QString& text) {
            reply.code = 0;
            reply.fields = platform::Json::parse(text.toUtf8()).value.toMap();
            done = true;
        });
        request->setFailBlock([&](const QString& message, qint64 code) {
            reply.code = code;
            reply.message = message;
            done = true;
        });
        request->start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; })) << path.toStdString();
        return reply;
    }
    int requestsTo(const QString& path) { return noteauthors::requestsTo(server_, path); }
    QVariantMap lastRequestTo(const QString& path) {
        return noteauthors::lastRequestTo(server_, path);
    }
    std::shared_ptr<RXUser> user(qint64 id, const QString& pin = {}) {
        std::shared_ptr<RXUser> made = RXUser::initWithUserID(id);
        made->setUserPin(pin);
        return made;
    }

    const QString kReader = QStringLiteral("reader");
    testsupport::StoreServer server_;
    qint64 readerId_ = 0;
};

} // namespace communitybooks
