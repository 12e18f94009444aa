#pragma once
// What the store's list tests share: the store server on loopback with hooks that make books
// by an author, paper editions, reviews, a reader's holding of a book and recommendations,
// the gateway calls the server saw, and a DAO owner that records what it was told.

#include "src/net/QVBaseDAO.h"

#include "platform/net/CookieStore.h"

#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

#include <vector>

namespace storetest {

inline QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Records the reports of the DAOs it owns, in order.
struct Reports : DAODelegate {
    struct Report {
        QVBaseDAO* dao = nullptr;
        bool success = false;
        QVariantMap userInfo;
    };
    std::vector<Report> reports;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override {
        reports.push_back({&dao, true, userInfo.value_or(QVariantMap())});
    }
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override {
        reports.push_back({&dao, false, userInfo});
    }
    bool waitFor(std::size_t count) {
        return testsupport::waitUntil([&] { return reports.size() >= count; }, 15000);
    }
};

class StoreServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        platform::CookieStore::shared().deleteAllCookies();
    }
    void TearDown() override { platform::CookieStore::shared().deleteAllCookies(); }

    // A book without a file; its id.
    qint64 addBook(const QString& title, const QString& author,
                   const QString& category = QString()) {
        testsupport::StoreServer::Fields fields{{QStringLiteral("title"), title},
                                                {QStringLiteral("author"), author}};
        if (!category.isEmpty()) {
            fields.append({QStringLiteral("category"), category});
        }
        const auto reply = server_.hook("POST", QStringLiteral("/catalogue/books"), fields);
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("bookId")).toLongLong();
    }
    void setPaperBook(qint64 bookId, qint64 paperBookId) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/paper-book"),
                              {{QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("paper_book_id"), QString::number(paperBookId)}})
                        .ok());
    }
    // `count` reviews of an e-book (`paper` false) or of a paper book.
    void addReviews(qint64 id, int count, bool paper = false, const QString& nickname = QString()) {
        testsupport::StoreServer::Fields fields{
            {paper ? QStringLiteral("paper_book_id") : QStringLiteral("book_id"),
             QString::number(id)},
            {QStringLiteral("count"), QString::number(count)}};
        if (!nickname.isEmpty()) {
            fields.append({QStringLiteral("nickname"), nickname});
        }
        EXPECT_TRUE(server_.hook("POST", QStringLiteral("/catalogue/reviews"), fields).ok());
    }
    void setHolding(const QString& user, qint64 bookId, bool bought, bool cardReader,
                    bool cardAdded) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/holding"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("bought"), QString::number(int(bought))},
                               {QStringLiteral("card_reader"), QString::number(int(cardReader))},
                               {QStringLiteral("card_added"), QString::number(int(cardAdded))}})
                        .ok());
    }
    void setRecommends(qint64 bookId, const QList<qint64>& ids) {
        QStringList parts;
        for (const qint64 id : ids) {
            parts << QString::number(id);
        }
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("book_id"), QString::number(bookId)}};
        if (!parts.isEmpty()) {
            fields.append({QStringLiteral("ids"), parts.join(u',')});
        }
        EXPECT_TRUE(server_.hook("POST", QStringLiteral("/catalogue/recommends"), fields).ok());
    }
    // The gateway calls that follow carry the session of `user`.
    void signIn(const QString& user) {
        const QByteArray session = server_.signIn(user);
        ASSERT_FALSE(session.isEmpty());
        const QList<QNetworkCookie> cookies = QNetworkCookie::parseCookies(session);
        ASSERT_FALSE(cookies.isEmpty());
        platform::CookieStore::shared().setCookie(cookies.first(), server_.httpsUrl());
    }
    // The bodies of the calls of gateway function `function` the server saw, oldest first.
    QList<QVariantMap> sent(const char* function) {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                QString::fromLatin1(function)) {
                found.append(map.value(QStringLiteral("body")).toMap());
            }
        }
        return found;
    }

    testsupport::StoreServer server_;
};

} // namespace storetest
