/*
 * Reads and writes single rows of the "follows" table and builds a user entry for lists.
 * listedUser ties the two together: it loads the profile, turns it into a user object and, for a
 * signed-in requester, calls follows once in each direction.
 */
#include "tools/store-server/FollowRelations.h"

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRequest.h"
#include "tools/store-server/Store.h"

namespace storeserver {

bool FollowRelations::follows(Store& store, qint64 follower, qint64 followee) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM follows"
                                        " WHERE follower_id = ? AND followee_id = ?"),
                         {follower, followee}) > 0;
}

bool FollowRelations::follow(Store& store, qint64 follower, qint64 followee) {
    // The result tells whether the statement ran, not whether a row was added.
    return store
        .run(QStringLiteral("INSERT OR IGNORE INTO follows (follower_id, followee_id)"
                            " VALUES (?, ?)"),
             {follower, followee})
        .has_value();
}

std::optional<QVariantMap> FollowRelations::listedUser(Store& store, qint64 userId,
                                                       const ApiRequest& request) {
    const std::optional<AccountProfile> profile = AccountProfiles::byUserId(store, userId);
    // An unknown user ends here, before any relation is looked up.
    if (!profile) {
        return std::nullopt;
    }
    QVariantMap user = AccountProfiles::userObject(store, *profile, request.origin());
    if (request.user) {
        const qint64 me = request.user->id;
        user.insert(QStringLiteral("relation_with_current_user"),
                    QVariantMap{{QStringLiteral("following"), follows(store, me, userId)},
                                {QStringLiteral("followed"), follows(store, userId, me)}});
    }
    return user;
}

} // namespace storeserver
