#pragma once
// What the card-reading tests share: the store server on loopback with hooks that fill the
// card catalogue, grant cards and fill reading lists, a reader signed in or not, and the team
// edition turned on or off.

#include "tests/store/StoreTestSupport.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/UserPinProvider.h"
#include "src/util/ZODOdevUtils.h"

#include <gtest/gtest.h>

namespace cardreadingtest {

inline const QString kReader = QStringLiteral("card-reading-reader");

struct Reader : UserPinProvider {
    explicit Reader(bool loggedIn)
        : loggedIn_(loggedIn) {}
    QString currentUserPin() const override { return loggedIn_ ? kReader : QString(); }
    bool isLoggedIn() const override { return loggedIn_; }
    bool loggedIn_;
};

inline void setTeamEdition(bool on) {
    std::shared_ptr<QVTeamInfoModel> team;
    if (on) {
        team = std::make_shared<QVTeamInfoModel>();
        team->setIsCompanyVersion(true);
    }
    AppManager::sharedManager().setTeamInfo(team);
}

class CardReadingServerTest : public storetest::StoreServerTest {
protected:
    void TearDown() override {
        setTeamEdition(false);
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    void logIn() {
        UserPinProvider::install(std::make_shared<Reader>(true));
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(kReader);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
        signIn(kReader);
    }
    void logOut() {
        UserPinProvider::install(std::make_shared<Reader>(false));
        platform::CookieStore::shared().deleteAllCookies();
    }
    void setInCatalogue(qint64 bookId, bool in) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/card-reading/catalogue"),
                              {{QStringLiteral("book_id"), QString::number(bookId)},
                               {QStringLiteral("in"), QString::number(int(in))}})
                        .ok());
    }
    // A card in use for 30 more days: the reader's, or this device's visitor's.
    void grantCard(const QString& number, bool toDevice = false) {
        EXPECT_TRUE(
            server_
                .hook("POST", QStringLiteral("/account/read-card"),
                      {{QStringLiteral("card_no"), number},
                       {toDevice ? QStringLiteral("device_id") : QStringLiteral("user_name"),
                        toDevice ? ZODOdevUtils::uuid() : kReader},
                       {QStringLiteral("amount_type"), QStringLiteral("4")},
                       {QStringLiteral("status"), QStringLiteral("2")},
                       {QStringLiteral("days"), QStringLiteral("30")}})
                .ok());
    }
    // `count` books from `first` on are on the reader's list (`owner` "user_name"), the
    // device's ("device_id") or the team service's ("team_user").
    void fillList(qint64 first, int count, const QString& owner = QStringLiteral("user_name")) {
        EXPECT_TRUE(server_
                        .hook("POST", QStringLiteral("/card-reading/reads"),
                              {{owner, owner == QLatin1String("device_id") ? ZODOdevUtils::uuid()
                                                                           : kReader},
                               {QStringLiteral("book_id"), QString::number(first)},
                               {QStringLiteral("count"), QString::number(count)}})
                        .ok());
    }
    bool queueCode(const char* function, const QString& code, const QString& message = {}) {
        testsupport::StoreServer::Fields fields{
            {QStringLiteral("function"), QString::fromLatin1(function)},
            {QStringLiteral("kind"), QStringLiteral("code")},
            {QStringLiteral("code"), code}};
        if (!message.isEmpty()) {
            fields.append({QStringLiteral("message"), message});
        }
        return server_.queueFault(fields);
    }
    // The methods of the calls of `function` the server saw, oldest first.
    QStringList methods(const char* function) {
        QStringList found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("functionId")).toString() ==
                QString::fromLatin1(function)) {
                found << map.value(QStringLiteral("method")).toString();
            }
        }
        return found;
    }
};

} // namespace cardreadingtest
