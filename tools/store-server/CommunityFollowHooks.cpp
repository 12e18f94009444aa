// The seeded follows of the community people and of two seeded accounts, and the test hook of
// the follows, under /__test/community/ (README.md lists both): a crowd of new users following
// one user, for long fans lists.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

namespace storeserver {

namespace {

constexpr int kMaxHookName = 64;
constexpr qint64 kMaxHookFollowers = 5000;

QString hookKey(const char* name) {
    return QString::fromLatin1(name);
}

// A small JPEG avatar: a disc whose colour follows `seed`.
QByteArray drawnAvatar(qint64 seed) {
    QImage picture(96, 96, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(int(seed * 47 % 360), 120, 220));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 80);
    return jpeg;
}

// POST /__test/community/followers with "user_name" (made when new), "count" 0–5000 and
// "prefix" (1–32 characters; needed for a count above 0): users "<prefix>1" … "<prefix><count>"
// (made when new, nick name the account name) follow that user; with "avatars" 1 each of them
// gets a drawn avatar. Answers "user_id" and "follower_ids" (lowest first).
ApiReply addFollowers(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto name = fields.text(hookKey("user_name"), kMaxHookName);
    const auto count = fields.integer(hookKey("count"), 0, kMaxHookFollowers);
    const auto prefix = fields.text(hookKey("prefix"), 32, false);
    const auto avatars = fields.integer(hookKey("avatars"), 0, 1, false);
    if (!fields.ok() || (*count > 0 && !prefix)) {
        return ApiReply::parameterError();
    }
    const auto owner = Sessions::findOrAddUser(context.store, *name);
    if (!owner || !context.store.exec(QStringLiteral("BEGIN"))) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    QVariantList ids;
    for (qint64 i = 1; i <= *count; ++i) {
        const QString pin = *prefix + QString::number(i);
        const auto fan = Sessions::findOrAddUser(context.store, pin);
        if (!fan || !FollowRelations::follow(context.store, fan->id, owner->id) ||
            (avatars && *avatars == 1 &&
             !AccountProfiles::setAvatar(context.store, fan->id, drawnAvatar(i)))) {
            context.store.exec(QStringLiteral("ROLLBACK"));
            return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
        }
        ids.append(fan->id);
    }
    context.store.exec(QStringLiteral("COMMIT"));
    return ApiReply::ok({{hookKey("user_id"), owner->id}, {hookKey("follower_ids"), ids}});
}

// The seeded accounts that share follows with the people: mutual with the first four, followed
// by the next four, following three more.
constexpr const char* kFollowingAccounts[] = {"zozuru", "phoneuser"};
constexpr qint64 kMutualFirst = 2001;
constexpr qint64 kMutualLast = 2004;
constexpr qint64 kFansLast = 2008;
constexpr qint64 kFollowedLast = 2011;

// Each person follows the next two (the last ones the first ones), so every person has two
// followers and follows two; the accounts above get all four relations.
bool seedFollows(ServerContext& context) {
    Store& store = context.store;
    const QList<qint64> people = CommunityPeople::ids();
    for (int i = 0; i < people.size(); ++i) {
        for (int step = 1; step <= 2; ++step) {
            if (!FollowRelations::follow(store, people[i], people[(i + step) % people.size()])) {
                return false;
            }
        }
    }
    for (const char* pin : kFollowingAccounts) {
        const qint64 account = store.integer(QStringLiteral("SELECT id FROM users WHERE pin = ?"),
                                             {QString::fromLatin1(pin)});
        if (account <= 0) {
            continue;
        }
        for (qint64 person = kMutualFirst; person <= kFollowedLast; ++person) {
            const bool theyFollow = person <= kFansLast;
            const bool accountFollows = person <= kMutualLast || person > kFansLast;
            if ((theyFollow && !FollowRelations::follow(store, person, account)) ||
                (accountFollows && !FollowRelations::follow(store, account, person))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void registerCommunityFollowHooks(ApiRegistry& registry) {
    registry.addSeed(seedFollows);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/community/followers"),
                         addFollowers);
}

} // namespace storeserver
