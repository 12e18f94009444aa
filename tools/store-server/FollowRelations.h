#pragma once
// Who follows whom in the community (the "follows" table), and the user object a user list
// answers with: the profile's user object and the relation to the requester.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class Store;
struct ApiRequest;

class FollowRelations {
public:
    // The most users a page of a follow list holds.
    static constexpr int kPageSize = 21;

    static bool follows(Store& store, qint64 follower, qint64 followee);
    // Adds the follow; following again changes nothing. False on a database error.
    static bool follow(Store& store, qint64 follower, qint64 followee);
    // The profile's user object with "relation_with_current_user" {"following", "followed"}
    // for a signed-in requester; nothing for an unknown user.
    static std::optional<QVariantMap> listedUser(Store& store, qint64 userId,
                                                 const ApiRequest& request);
};

} // namespace storeserver
