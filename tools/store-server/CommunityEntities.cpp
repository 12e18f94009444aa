/*
 * Stores community entries and builds the objects that replies show for them. insert writes a
 * CommunityEntity and fromRow reads it back, so the two must agree on the column names, on the
 * body as JSON text and on the images as one joined text. object goes through objectAtDepth, which
 * gathers the author, the counts, the requester's own likes and favourites and the book, and calls
 * itself for the entry that a comment entry refers to. isLiveTarget answers for guids of entries
 * as well as of notes and reviews, which are kept in other tables.
 */
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/NotesTable.h"

#include "platform/core/Json.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/CommunityBooks.h"
#include "tools/store-server/FollowRelations.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace communityentities {

QString entityKey(const char* name) {
    return QString::fromLatin1(name);
}

constexpr char kEntityComment[] = "EntityComment";
constexpr char kUserTweet[] = "UserTweet";
// Joins the image paths in the images column, so a path must not contain a line break. Changing it
// would leave rows already stored unsplittable.
constexpr char kImageSeparator = '\n';

// Expects a row with the full set of columns, as SELECT * gives. A column the row lacks does not
// fail: it turns into 0, false or an empty text.
CommunityEntity fromRow(const QVariantMap& row) {
    const auto whole = [&](const char* name) { return row.value(entityKey(name)).toLongLong(); };
    const auto text = [&](const char* name) { return row.value(entityKey(name)).toString(); };
    CommunityEntity entity;
    entity.guid = text("guid");
    entity.userId = whole("user_id");
    entity.renderType = text("render_type");
    entity.body = platform::Json::parseObject(text("body").toUtf8()).value;
    const QString images = text("images");
    // Splitting an empty text gives a list with one empty item, which would later become an image
    // link made of the origin alone.
    if (!images.isEmpty()) {
        entity.images = images.split(QLatin1Char(kImageSeparator));
    }
    entity.bookId = whole("book_id");
    entity.bookMention = whole("book_mention") != 0;
    entity.targetGuid = text("target_guid");
    entity.commentId = whole("comment_id");
    entity.recommended = whole("recommended") != 0;
    entity.deleted = whole("deleted") != 0;
    entity.createdAt = whole("created_at");
    entity.forwards = whole("forwards");
    entity.actionType = int(whole("action_type"));
    entity.actionText = text("action_text");
    return entity;
}

// The nick names of the requester's followees who liked the entry, joined by ",".
QString likingFriends(Store& store, const ApiRequest& request, const QString& guid) {
    if (!request.user) {
        return {};
    }
    // The joins keep a like only when the requester follows the user who gave it. Names come in
    // the order of user ids, not of the likes.
    const auto rows =
        store.query(QStringLiteral("SELECT users.nick_name AS name FROM recommends"
                                   " JOIN follows ON follows.followee_id = recommends.user_id"
                                   " JOIN users ON users.id = recommends.user_id"
                                   " WHERE recommends.entity_guid = ? AND follows.follower_id = ?"
                                   " AND users.nick_name <> '' ORDER BY users.id"),
                    {guid, request.user->id});
    QStringList names;
    // A failed query ends up as an empty text, the same as no liking followees.
    for (const QVariantMap& row : rows.value_or(std::vector<QVariantMap>())) {
        names.append(row.value(entityKey("name")).toString());
    }
    return names.join(QLatin1Char(','));
}

// `wrapped` is true while building the entry inside a comment entry, which limits the nesting to
// one level. Nothing comes back when the author cannot be listed or when a comment entry has no
// usable target, so callers have to be ready to leave the entry out.
std::optional<QVariantMap> objectAtDepth(const ApiRequest& request, ServerContext& context,
                                         const CommunityEntity& entity, bool wrapped) {
    Store& store = context.store;
    const std::optional<QVariantMap> user =
        FollowRelations::listedUser(store, entity.userId, request);
    if (!user) {
        return std::nullopt;
    }
    // Works on a copy, so blanking and adding keys leaves the caller's entity as it was.
    QVariantMap body = entity.body;
    // Deletion blanks the text but keeps the entry, with its author and counts. A deleted target
    // passes through here too, so its text does not show inside a comment entry either.
    if (entity.deleted) {
        body.insert(entityKey("content"), QString());
    }
    // These replace keys of the same name in the stored body, so the columns win over the JSON.
    body.insert(entityKey("action_type"), entity.actionType);
    body.insert(entityKey("action_text"), entity.actionText);
    if (entity.renderType == QLatin1String(kEntityComment)) {
        // An entry comments on a plain entry only, never on another comment entry.
        const std::optional<CommunityEntity> target =
            CommunityEntities::byGuid(store, entity.targetGuid);
        // The target's type is checked before going deeper, so two comment entries that name each
        // other end here instead of recursing.
        if (wrapped || !target || target->renderType == QLatin1String(kEntityComment)) {
            return std::nullopt;
        }
        const std::optional<QVariantMap> inner = objectAtDepth(request, context, *target, true);
        // The target's author may not be listable for this requester; the comment entry is then
        // dropped with it.
        if (!inner) {
            return std::nullopt;
        }
        body.insert(entityKey("id"), entity.commentId);
        body.insert(entityKey("entity"), *inner);
    }
    const qint64 mine =
        request.user ? store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends"
                                                    " WHERE user_id = ? AND entity_guid = ?"),
                                     {request.user->id, entity.guid})
                     : 0;
    // "is_recommend" is a flag stored with the entry, while "viewer_recommended" says whether the
    // requester liked it; the two are independent. The counts are queried anew for each entry, and
    // deleted comments are left out of theirs.
    QVariantMap object{
        {entityKey("guid"), entity.guid},
        {entityKey("render_type"), entity.renderType},
        {entityKey("render_body"), body},
        {entityKey("user"), *user},
        {entityKey("created_at_timestamp"), entity.createdAt},
        {entityKey("comments_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM community_entity_comments"
                                      " WHERE entity_guid = ? AND deleted = 0"),
                       {entity.guid})},
        {entityKey("recommends_count"),
         store.integer(QStringLiteral("SELECT COUNT(*) FROM recommends WHERE entity_guid = ?"),
                       {entity.guid})},
        {entityKey("is_recommend"), entity.recommended},
        {entityKey("viewer_recommended"), mine > 0},
        {entityKey("viewer_favourited"),
         request.user && store.integer(QStringLiteral("SELECT COUNT(*) FROM community_favourites"
                                                      " WHERE user_id = ? AND entity_guid = ?"),
                                       {request.user->id, entity.guid}) > 0},
        {entityKey("deleted"), entity.deleted},
        {entityKey("recommend_friends"), likingFriends(store, request, entity.guid)},
    };
    // The column defaults to -1, which leaves the key out of the reply; 0 is a real count and is
    // sent.
    if (entity.forwards >= 0) {
        object.insert(entityKey("forwards_count"), entity.forwards);
    }
    // A tweet carries the list even when it is empty or the tweet is deleted. Other types get no
    // "images" key, whatever their row holds.
    if (entity.renderType == QLatin1String(kUserTweet)) {
        QVariantList images;
        if (!entity.deleted) {
            for (const QString& path : entity.images) {
                // Stored paths have no host part, so the request's origin goes in front.
                images.append(QString(request.origin() + path));
            }
        }
        object.insert(entityKey("images"), images);
    }
    // A note without a book still gets a book object, {"bookId": 0}, while other types without one
    // get no book keys.
    if (entity.bookId > 0 || entity.renderType == QLatin1String("Note")) {
        const std::optional<QVariantMap> book =
            entity.bookId > 0 ? CommunityBooks::bookObject(request, context, entity.bookId)
                              : std::nullopt;
        // A book id that the catalogue lacks also falls back to bookId 0, not to the stored id.
        const QVariantMap bookObject = book.value_or(QVariantMap{{entityKey("bookId"), 0}});
        // A mention merges the book's keys into the entry itself, so "title" sits beside "guid";
        // otherwise they are nested under "book". The merge overwrites equal keys, so a key added
        // to the book object must not share a name with one of the entry's.
        if (entity.bookMention) {
            object.insert(bookObject);
            object.insert(entityKey("book_user_tweet_at"), true);
        } else {
            object.insert(entityKey("book"), bookObject);
        }
    }
    return object;
}

} // namespace communityentities

// IF NOT EXISTS leaves a table that is already there untouched, so a column added here does not
// reach an existing database by itself. With AUTOINCREMENT a seq is not reused, even after rows
// are removed.
void CommunityEntities::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS community_entities ("
                                     " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " guid TEXT NOT NULL UNIQUE,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " render_type TEXT NOT NULL,"
                                     " body TEXT NOT NULL,"
                                     " images TEXT NOT NULL DEFAULT '',"
                                     " book_id INTEGER NOT NULL DEFAULT 0,"
                                     " book_mention INTEGER NOT NULL DEFAULT 0,"
                                     " target_guid TEXT NOT NULL DEFAULT '',"
                                     " comment_id INTEGER NOT NULL DEFAULT 0,"
                                     " recommended INTEGER NOT NULL DEFAULT 0,"
                                     " deleted INTEGER NOT NULL DEFAULT 0,"
                                     " created_at INTEGER NOT NULL,"
                                     " forwards INTEGER NOT NULL DEFAULT -1,"
                                     " action_type INTEGER NOT NULL DEFAULT 0,"
                                     " action_text TEXT NOT NULL DEFAULT '')"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS community_entity_comments ("
                                     " id INTEGER PRIMARY KEY,"
                                     " entity_guid TEXT NOT NULL,"
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " content TEXT NOT NULL,"
                                     " created_at INTEGER NOT NULL,"
                                     " deleted INTEGER NOT NULL DEFAULT 0)"));
    // Registered after its table, which the statement needs. It serves the comment count looked up
    // by guid for each entry shown.
    registry.addTable(QStringLiteral("CREATE INDEX IF NOT EXISTS community_entity_comments_guid"
                                     " ON community_entity_comments (entity_guid)"));
}

// The values must stay in the order of the column list, since they are bound by position. seq is
// left for SQLite to assign. The guid is UNIQUE and this is a plain INSERT, so a second entry with
// the same guid is refused, not merged.
bool CommunityEntities::insert(Store& store, const CommunityEntity& entity) {
    const auto body = platform::Json::serialize(entity.body);
    if (!body.ok()) {
        return false;
    }
    return store
        .run(QStringLiteral("INSERT INTO community_entities (guid, user_id, render_type, body,"
                            " images, book_id, book_mention, target_guid, comment_id,"
                            " recommended, deleted, created_at, forwards, action_type,"
                            " action_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {entity.guid, entity.userId, entity.renderType, QString::fromUtf8(body.value),
              entity.images.join(QLatin1Char(communityentities::kImageSeparator)), entity.bookId,
              int(entity.bookMention), entity.targetGuid, entity.commentId, int(entity.recommended),
              int(entity.deleted), entity.createdAt, entity.forwards, entity.actionType,
              entity.actionText})
        .has_value();
}

// entity_guid has no foreign key, so the caller has to make sure the guid names something. The
// user id does refer to users, and the time is the caller's, not the clock's.
std::optional<qint64> CommunityEntities::addComment(Store& store, const QString& entityGuid,
                                                    qint64 userId, const QString& content,
                                                    qint64 createdAt, bool deleted) {
    return store.run(QStringLiteral("INSERT INTO community_entity_comments"
                                    " (entity_guid, user_id, content, created_at, deleted)"
                                    " VALUES (?, ?, ?, ?, ?)"),
                     {entityGuid, userId, content, createdAt, int(deleted)});
}

// Deleted entries are returned as well; callers look at `deleted` themselves. A failed query reads
// as an unknown guid.
std::optional<CommunityEntity> CommunityEntities::byGuid(Store& store, const QString& guid) {
    const auto rows =
        store.query(QStringLiteral("SELECT * FROM community_entities WHERE guid = ?"), {guid});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return communityentities::fromRow(rows->front());
}

// seq follows the order of insertion, whereas created_at is whatever the inserter passed, so the
// two orders can differ.
qint64 CommunityEntities::sequence(Store& store, const QString& guid) {
    return store.integer(QStringLiteral("SELECT seq FROM community_entities WHERE guid = ?"),
                         {guid});
}

// Starts unwrapped, so the given entry may itself be a comment entry.
std::optional<QVariantMap> CommunityEntities::object(const ApiRequest& request,
                                                     ServerContext& context,
                                                     const CommunityEntity& entity) {
    return communityentities::objectAtDepth(request, context, entity, false);
}

bool CommunityEntities::isSquareReview(Store& store, const QString& guid) {
    static const QString prefix = QStringLiteral("review-");
    if (!guid.startsWith(prefix)) {
        return false;
    }
    bool number = false;
    const qint64 id = guid.mid(prefix.size()).toLongLong(&number);
    // "review-12" looks up id 12, while "review-" and "review-12x" fail the conversion and skip
    // the query. A review whose ebook_id is null does not count.
    return number && store.integer(QStringLiteral("SELECT COUNT(*) FROM book_reviews WHERE id = ?"
                                                  " AND ebook_id IS NOT NULL"),
                                   {id}) > 0;
}

bool CommunityEntities::isLiveTarget(Store& store, const QString& guid) {
    const std::optional<CommunityEntity> entity = byGuid(store, guid);
    // A stored entry settles the answer: once deleted it gives false, without trying the prefixes
    // below.
    if (entity) {
        return !entity->deleted;
    }
    // A public note is liked under its entity id ("note-<id>").
    static const QString notePrefix = QStringLiteral("note-");
    if (guid.startsWith(notePrefix)) {
        bool number = false;
        const qint64 id = guid.mid(notePrefix.size()).toLongLong(&number);
        // "note-7" looks up note 7; a tail that is not a number counts as no note, and so does an
        // id the table lacks.
        const std::optional<QVariantMap> note = number ? NotesTable::byId(store, id) : std::nullopt;
        return note && note->value(QStringLiteral("deleted")).toLongLong() == 0;
    }
    return isSquareReview(store, guid);
}

} // namespace storeserver
