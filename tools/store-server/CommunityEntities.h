#pragma once
// The community's entries ("entities"): say-something posts with photos, shared and rated
// books, shared notes and underlines, and comment entries that wrap the entry they comment on;
// the comments under each entry; and the entry object the community answers with, its like
// count and the requester's like read from the likes of "/recommends/like".

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;
struct ApiRequest;
struct ServerContext;

// One entry as it is stored. `body` is the render body without what the answer adds (the
// commented entry of a comment entry).
struct CommunityEntity {
    QString guid;
    qint64 userId = 0;
    QString renderType; // "UserTweet", "BookComment", "Note", "EntityComment"
    QVariantMap body;
    QStringList images; // paths on the picture host ("/zqs/…")
    qint64 bookId = 0;  // 0: none
    // A say-something post that names a book: the book's fields join the entry itself.
    bool bookMention = false;
    QString targetGuid; // comment entry: the commented entry
    qint64 commentId = 0;
    bool recommended = false; // the community's own pick
    bool deleted = false;
    qint64 createdAt = 0; // seconds since 1970
    qint64 forwards = -1; // -1: the entry answers no "forwards_count"
    int actionType = 0;
    QString actionText;
};

class CommunityEntities {
public:
    static constexpr int kMaxGuid = 64;

    static void registerTables(ApiRegistry& registry);

    // Stores a new entry; false on a store failure (a guid given twice included).
    static bool insert(Store& store, const CommunityEntity& entity);
    // A comment under the entry; its id, or nothing on a store failure.
    static std::optional<qint64> addComment(Store& store, const QString& entityGuid, qint64 userId,
                                            const QString& content, qint64 createdAt,
                                            bool deleted = false);

    // The stored entry, deleted ones too, or nothing.
    static std::optional<CommunityEntity> byGuid(Store& store, const QString& guid);
    // The guid names something a user may like: an entry not deleted, a note not deleted
    // ("note-<id>"), or a store book's review of the square ("review-<id>").
    static bool isLiveTarget(Store& store, const QString& guid);
    // The guid names a square review ("review-<id>" of a store book's review).
    static bool isSquareReview(Store& store, const QString& guid);

    // The order an entry was stored in (newer entries higher); 0 for an unknown guid.
    static qint64 sequence(Store& store, const QString& guid);

    // The entry object as the community answers it: "guid", "render_type", "render_body",
    // "user", "created_at_timestamp", "comments_count", "recommends_count", "forwards_count"
    // (when kept), "is_recommend", "viewer_recommended", "viewer_favourited", "deleted",
    // "recommend_friends" (the requester's followees who liked it, by nick name, joined by
    // ","), "images" and "book". A deleted entry keeps its kind and book but not its text or
    // photos. Nothing when the author is unknown.
    static std::optional<QVariantMap> object(const ApiRequest& request, ServerContext& context,
                                             const CommunityEntity& entity);
};

} // namespace storeserver
