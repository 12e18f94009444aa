// The accounts a fresh server starts with, each with a community profile. Client tests and
// manual runs log in with them (README.md lists them):
//
//   name         password      phone        what it is
//   plainuser    plain-1234    -            plain; profile without sex or summary
//   riskyuser    risky-1234    13812345678  gateway login answers 31 (SMS code to the phone);
//                                           login-service login answers risk status 128
//   pictureuser  picture-1234  -            gateway login answers 32 (picture code)
//   lockeduser   locked-1234   13722223333  locked: gateway 30, login service 103
//   phoneuser    phone-1234    13911112222  bound phone, sex and summary set, school credit
//   zozuru       zozuru-1234   13800138000  (made by the login service) gets a profile here

#include "tools/store-server/AccountChecks.h"
#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/LoginAccounts.h"
#include "tools/store-server/LoginStatus.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace {

struct SeedAccount {
    const char* name;
    const char* password; // nullptr: the account exists already
    const char* phone;
    int gatewayCheck;
    int loginRisk;
    bool locked;
    const char* nickName;
    int sex; // -1: not chosen
    const char* summary;
    bool schoolCredit;
};

constexpr SeedAccount kAccounts[] = {
    {"plainuser", "plain-1234", "", AccountChecks::kNone, 0, false, "普通读者", -1, "", false},
    {"riskyuser", "risky-1234", "13812345678", AccountChecks::kSmsCode, loginstatus::kRiskFirst,
     false, "风险读者", 0, "需要验证登录的读者", false},
    {"pictureuser", "picture-1234", "", AccountChecks::kPictureCode, 0, false, "图片验证读者", 1,
     "用图片验证码登录", false},
    {"lockeduser", "locked-1234", "13722223333", AccountChecks::kNone, 0, true, "锁定读者", 0,
     "账号已锁定", false},
    {"phoneuser", "phone-1234", "13911112222", AccountChecks::kNone, 0, false, "手机读者", 1,
     "绑定了手机的读者", true},
    {"zozuru", nullptr, "", AccountChecks::kNone, 0, false, "Zozuru读者", 0, "爱读书的人", false},
};

bool seedAccount(ServerContext& context, const SeedAccount& seed) {
    Store& store = context.store;
    const QString name = QString::fromLatin1(seed.name);
    const auto account = seed.password
                             ? LoginAccounts::add(store, name, QString::fromLatin1(seed.password),
                                                  QString::fromLatin1(seed.phone))
                             : LoginAccounts::byName(store, name);
    if (!account || !LoginAccounts::setMarks(store, account->id, seed.loginRisk, seed.locked) ||
        !AccountChecks::setCheck(store, account->id, seed.gatewayCheck)) {
        return false;
    }
    const auto user = Sessions::findOrAddUser(store, account->pin);
    if (!user) {
        return false;
    }
    if (seed.sex < 0) {
        store.run(QStringLiteral("UPDATE users SET nick_name = ? WHERE id = ?"),
                  {QString::fromUtf8(seed.nickName), user->id});
    } else if (!AccountProfiles::update(store, user->id, QString::fromUtf8(seed.nickName), seed.sex,
                                        QString::fromUtf8(seed.summary))) {
        return false;
    }
    return AccountProfiles::setSchoolCredit(store, user->id, seed.schoolCredit);
}

} // namespace

void registerAccountSeed(ApiRegistry& registry) {
    registry.addSeed([](ServerContext& context) {
        for (const SeedAccount& seed : kAccounts) {
            if (!seedAccount(context, seed)) {
                return false;
            }
        }
        return true;
    });
}

} // namespace storeserver
