/*
 * Takes a snapshot of the stored login when constructed and answers from it, so later keychain
 * changes show only in a new object. Both age questions go through one comparison that reads the
 * clock at each call, so their answers can change while the snapshot does not.
 */
#include "src/login-protocol/UQLoginKeychainHelper.h"

#include "src/login-protocol/UQLoginKeychainStore.h"

#include "platform/core/Clock.h"

UQLoginKeychainHelper::UQLoginKeychainHelper()
    : loginInfo_(getLoginInfo()) {}

UQLoginKeychainInfo UQLoginKeychainHelper::getLoginInfo() {
    UQLoginKeychainInfo info;
    info.setAccount(UQLoginKeychainStore::getAccount());
    info.setPassword(UQLoginKeychainStore::getPassword());
    info.setPin(UQLoginKeychainStore::getPIN());
    info.setA2(UQLoginKeychainStore::getA2());
    // A missing or unreadable time becomes an invalid date, which olderThan counts as too old.
    info.setA2CreateTime(UQLoginKeychainStore::getA2CreateTime().value_or(QDateTime()));
    info.setA2ExpiredInterval(UQLoginKeychainStore::getA2ExpiredInterval());
    info.setA2RefreshInterval(UQLoginKeychainStore::getA2RefreshInterval());
    return info;
}

bool UQLoginKeychainHelper::existUser() const {
    return !loginInfo_.account().isEmpty();
}

bool UQLoginKeychainHelper::existA2() const {
    return !loginInfo_.a2().isEmpty();
}

bool UQLoginKeychainHelper::a2Expired() const {
    return olderThan(loginInfo_.a2ExpiredInterval());
}

bool UQLoginKeychainHelper::a2NeedRefresh() const {
    return olderThan(loginInfo_.a2RefreshInterval());
}

bool UQLoginKeychainHelper::olderThan(qint32 seconds) const {
    const QDateTime created = loginInfo_.a2CreateTime();
    if (!created.isValid()) {
        return true;
    }
    // Fractions count: with an interval of 3600, an age of 3600.0 seconds is not older but 3600.5
    // is. A creation time ahead of the clock gives a negative age.
    const double ageSeconds =
        double(platform::Clock::current().currentMSecsSinceEpoch() - created.toMSecsSinceEpoch()) /
        1000.0;
    return ageSeconds > double(seconds);
}

// Copies the ticket fields and PIN only; account and password stay behind.
UQLoginTGTInfo UQLoginKeychainHelper::getTGTInfo() const {
    UQLoginTGTInfo info;
    info.setPin(loginInfo_.pin());
    info.setA2(loginInfo_.a2());
    info.setA2CreateTime(loginInfo_.a2CreateTime());
    info.setA2ExpiredInterval(loginInfo_.a2ExpiredInterval());
    info.setA2RefreshInterval(loginInfo_.a2RefreshInterval());
    return info;
}

QString UQLoginKeychainHelper::guid() {
    return UQLoginKeychainStore::getGUID();
}
