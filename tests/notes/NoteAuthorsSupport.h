#pragma once
// What the note-author tests share: a reader signed in by pin (and, for the server cases, on
// the store server on loopback), Wi-Fi or mobile data, imported authors and their notes in the
// database, the shown dialog and the HUD's text, and a notification counter.

#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/views/Window.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/QVOptionalToastView.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace noteauthors {

inline const QString kReader = QStringLiteral("reader");

struct Reader : UserPinProvider {
    QString pin;
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return !pin.isEmpty(); }
};

// The reader logged in and the network on Wi-Fi (or mobile data), put back when it goes.
class Account {
public:
    explicit Account(
        const QString& pin = kReader,
        platform::Reachability::Status network = platform::Reachability::Status::ReachableViaWiFi) {
        reader_->pin = pin;
        UserPinProvider::install(reader_);
        platform::Reachability::shared().setOverride(network);
    }
    ~Account() {
        platform::ProgressHud::dismiss();
        platform::Reachability::shared().setOverride(std::nullopt);
        UserPinProvider::install(nullptr);
    }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

private:
    std::shared_ptr<Reader> reader_ = std::make_shared<Reader>();
};

inline std::shared_ptr<RXUser> user(qint64 id, const QString& nickName) {
    std::shared_ptr<RXUser> made = RXUser::initWithUserID(id);
    made->setNickName(nickName);
    return made;
}

// Records that the reader imports `author` into the book entity.
inline bool importAuthor(qint64 ebookID, qint64 authorID, const QString& nickName) {
    return RXDBManager::sharedInstance().saveImportNoteWithUserPin(
        UserPinProvider::current(), user(authorID, nickName), ebookID);
}

// `count` notes of another reader in a store book.
inline void addNotesOfAuthor(qint64 bookID, qint64 authorID, int count) {
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<BookNoteItem> made =
            BookNoteItem::initWithEbookID(bookID, QStringLiteral("author%1").arg(authorID));
        BookNoteItem& note = *made;
        note.setAuthorID(authorID);
        note.setChapterItemRef(QStringLiteral("c%1").arg(i));
        note.setStartParaIdx(quint64(i));
        note.setEndParaIdx(quint64(i));
        note.setEndOffsetInPara(4);
        note.setNoteServerID(authorID * 1000 + i);
        note.setIsImported(true);
        note.setUpdateDt(testsupport::testClock().now());
        RXDBManager::sharedInstance().saveNoteToDatabase(note);
    }
}

inline QString hudStatus() {
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

// The dialog shown over the window, or nullptr.
inline QVOptionalToastView* shownDialog(platform::Window& window) {
    QVOptionalToastView* found = nullptr;
    for (platform::View* view : window.subviews()) {
        if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
            found = toast;
        }
    }
    return found;
}

// Every posting of one notification, while it lives.
class Posts {
public:
    explicit Posts(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(name), nullptr,
              [this](const platform::Notification& notification) {
                  received.push_back(notification);
              })) {}
    std::vector<platform::Notification> received;

private:
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

// Signs `user` in on the server through the shared HTTP client, whose cookies the community
// requests carry.
inline bool signIn(const testsupport::StoreServer& server, const QString& user) {
    platform::HttpRequest request(
        QUrl(server.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
        platform::HttpMethod::Post);
    request.addFormField(QStringLiteral("user_name"), user);
    return platform::HttpClient::shared().sendAndWait(std::move(request)).statusCode == 200;
}

// The store server lists this many note authors a page.
constexpr int kUsersPageSize = 20;

// `count` public notes of `user` (made when new) on the store book; the user's id, or 0.
inline qint64 seedPublicNotes(const testsupport::StoreServer& server, const QString& user,
                              qint64 bookID, int count) {
    const testsupport::StoreServer::HookReply reply =
        server.hook("POST", QStringLiteral("/notes/seed"),
                    {{QStringLiteral("user_name"), user},
                     {QStringLiteral("book_id"), QString::number(bookID)},
                     {QStringLiteral("count"), QString::number(count)},
                     {QStringLiteral("is_private"), QStringLiteral("0")}});
    return reply.status == 200 ? reply.json.value(QStringLiteral("user_id")).toLongLong() : 0;
}

// The logged requests whose path ends with `path`.
inline QVariantList requestsOf(const testsupport::StoreServer& server, const QString& path) {
    QVariantList found;
    for (const QVariant& entry : server.requestLog()) {
        if (entry.toMap().value(QStringLiteral("path")).toString().endsWith(path)) {
            found << entry;
        }
    }
    return found;
}

inline int requestsTo(const testsupport::StoreServer& server, const QString& path) {
    return int(requestsOf(server, path).size());
}

// The decoded fields of the last request to `path`.
inline QVariantMap lastRequestTo(const testsupport::StoreServer& server, const QString& path) {
    const QVariantList found = requestsOf(server, path);
    return found.isEmpty() ? QVariantMap()
                           : found.last().toMap().value(QStringLiteral("fields")).toMap();
}

} // namespace noteauthors
