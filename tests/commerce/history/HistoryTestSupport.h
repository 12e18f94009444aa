#pragma once
// What the wallet history and purchase record tests share: the store server of the program on
// loopback (with the library tests' screen fixture: a reader's session, the clock, the calls
// the server saw), catalogue books at given prices, credited top-ups, orders paid from the
// wallet, and the form fields of each call of a community path.

#include "tests/library/BorrowYunPanSupport.h"

#include "src/util/ZODOdevUtils.h"

#include <QtCore/QStringList>

namespace historytest {

using librarytest::settle;
using librarytest::text;
using librarytest::until;

class HistoryTest : public librarytest::ScreenTest {
protected:
    // A catalogue book of that price (a decimal text); its id.
    qint64 book(const char* title, const QString& price) {
        const qint64 id = server_.addCatalogueBook(text(title), QStringLiteral("作者"));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/price"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("price"), price}})
                        .ok());
        return id;
    }
    // The wallet of `userName`, or of this device when it is empty.
    static QPair<QString, QString> owner(const QString& userName) {
        return userName.isEmpty() ? qMakePair(QStringLiteral("device_id"), ZODOdevUtils::uuid())
                                  : qMakePair(QStringLiteral("user_name"), userName);
    }
    // A top-up credited to that wallet at `at` (unix seconds).
    void topUp(const QString& userName, const QString& transaction, const QString& amount,
               const QString& returned, qint64 at) {
        const auto reply = server_.hook("POST", QStringLiteral("/wallet/recharge"),
                                        {owner(userName),
                                         {QStringLiteral("transaction_id"), transaction},
                                         {QStringLiteral("amount"), amount},
                                         {QStringLiteral("returned"), returned},
                                         {QStringLiteral("at"), QString::number(at)}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
    }
    // An order of these books paid by that wallet's owner now (`paid` 0: still waiting); its id.
    qint64 order(const QString& userName, const QList<qint64>& books, bool paid = true) {
        QStringList ids;
        for (qint64 id : books) {
            ids.append(QString::number(id));
        }
        const auto reply = server_.hook(
            "POST", QStringLiteral("/orders/place"),
            {owner(userName),
             {QStringLiteral("book_ids"), ids.join(QLatin1Char(','))},
             {QStringLiteral("paid"), paid ? QStringLiteral("1") : QStringLiteral("0")}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("order_id")).toString().toLongLong();
    }
    // The query and form fields of each call of the community path the server saw, oldest
    // first.
    QList<QVariantMap> sent(const QString& path) const {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString().endsWith(path)) {
                found.append(map.value(QStringLiteral("fields")).toMap());
            }
        }
        return found;
    }
    // The next reply of the community path is `body`, as it is.
    void replyOnce(const QString& path, const QByteArray& body) {
        ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), path},
                                        {QStringLiteral("kind"), QStringLiteral("body")},
                                        {QStringLiteral("body"), QString::fromUtf8(body)}}));
    }

    const QString reader_ = QStringLiteral("history_reader");
};

} // namespace historytest
