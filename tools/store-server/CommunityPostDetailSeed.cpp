// Seeded entries for a post's detail page: "busy-post", a post with 200 comments and 40 likes
// (the thirty people and ten more readers) and a body of 3,000 characters, and "long-post",
// the same body without comments or likes; both by person 2020, whom the seeded accounts do not
// follow, so the timelines stay as they were.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

namespace storeserver {

namespace communitypostdetailseed {

constexpr char kBusyGuid[] = "busy-post";
constexpr char kLongGuid[] = "long-post";
constexpr qint64 kAuthor = 2020;
constexpr qint64 kFirstPerson = 2001;
constexpr qint64 kPostTime = 1793000000;
constexpr int kComments = 200;
constexpr qint64 kCommentSpacing = 60;
constexpr int kExtraLikers = 10;
constexpr int kLongBody = 3000;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool like(Store& store, qint64 userId, const QString& guid) {
    return store
        .run(
            QStringLiteral("INSERT OR IGNORE INTO recommends (user_id, entity_guid) VALUES (?, ?)"),
            {userId, guid})
        .has_value();
}

// A post body of 3,000 characters in one paragraph.
QString longBody() {
    const QString sentence = utf8("读书使人充实，讨论使人机智，笔记使人准确。");
    QString text;
    while (text.size() < kLongBody) {
        text += sentence;
    }
    text.truncate(kLongBody);
    return QStringLiteral("<p>%1</p>").arg(text);
}

bool seedBusyPost(Store& store) {
    CommunityEntity post;
    post.guid = utf8(kBusyGuid);
    post.userId = kAuthor;
    post.renderType = QStringLiteral("UserTweet");
    post.body = {{QStringLiteral("content"), longBody()}};
    post.createdAt = kPostTime;
    post.forwards = 0;
    if (!CommunityEntities::insert(store, post)) {
        return false;
    }
    for (int n = 0; n < kComments; ++n) {
        const QString text = utf8("第%1条评论：说得好，@林秋读书 也推荐《论语》。").arg(n + 1);
        if (!CommunityEntities::addComment(store, post.guid,
                                           kFirstPerson + n % CommunityPeople::kCount, text,
                                           kPostTime + (n + 1) * kCommentSpacing)) {
            return false;
        }
    }
    for (int n = 0; n < CommunityPeople::kCount; ++n) {
        if (!like(store, kFirstPerson + n, post.guid)) {
            return false;
        }
    }
    for (int n = 0; n < kExtraLikers; ++n) {
        const auto reader = Sessions::findOrAddUser(store, QStringLiteral("liker%1").arg(n + 1));
        if (!reader || !like(store, reader->id, post.guid)) {
            return false;
        }
    }
    return true;
}

bool seedLongPost(Store& store) {
    CommunityEntity post;
    post.guid = utf8(kLongGuid);
    post.userId = kAuthor;
    post.renderType = QStringLiteral("UserTweet");
    post.body = {{QStringLiteral("content"), longBody()}};
    post.createdAt = kPostTime + 1;
    post.forwards = 0;
    return CommunityEntities::insert(store, post);
}

// At each start until it has run once.
bool seed(ServerContext& context) {
    Store& store = context.store;
    if (CommunityEntities::sequence(store, utf8(kBusyGuid)) > 0) {
        return true;
    }
    if (!store.exec(QStringLiteral("SAVEPOINT post_detail"))) {
        return false;
    }
    const bool done = seedBusyPost(store) && seedLongPost(store);
    if (!done) {
        store.exec(QStringLiteral("ROLLBACK TO post_detail"));
    }
    store.exec(QStringLiteral("RELEASE post_detail"));
    return done;
}

} // namespace communitypostdetailseed

void registerCommunityPostDetailSeed(ApiRegistry& registry) {
    registry.addStartTask(communitypostdetailseed::seed);
}

} // namespace storeserver
