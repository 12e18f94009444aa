// The seeded community entries (README.md lists them): sixty entries of twelve of the
// community's people (2001–2012) and the account "zozuru" under fixed guids "tw01"–"tw60",
// of every kind: posts with none to three photos, a post naming a book, hostile post markup,
// shared books, reviews of one to five stars, notes with and without the reader's own text,
// a note on a personal document, comment entries around each kind, and deleted ones; with
// comments and likes. Likes and comments on a few of the readers' book reviews order the
// square by popularity differently from by time. The test hook
// POST /__test/community/entities adds generated posts.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CommunityEntities.h"
#include "tools/store-server/CommunityPeople.h"
#include "tools/store-server/NotesTable.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace communityentityseed {

// The kind picks the branch in seedEntry and so decides how an entry's text, extra and number are
// read. Post, Book and Note entries also go through addReactions; a Comment entry gets no
// reactions of its own.
enum class SeedKind { Post, Book, Note, Comment };

// Each value is a separate bit, so one entry can carry several flags joined with |. seedEntry
// tests them one by one with &.
enum SeedFlag : unsigned {
    kDeleted = 1,    // the entry (for a comment entry: its comment) was deleted
    kPick = 2,       // the community's pick
    kNoForwards = 4, // answered without "forwards_count"
    kMention = 8,    // a post that names its book
    kBroken = 16,    // its last photo does not decode
};

// One row of kEntries. Its position matters as much as its fields: seedEntry derives the creation
// time, the forwards count, a note's id and the number of comments and likes from the index, so
// inserting a row in the middle shifts all of these for the rows after it.
struct SeedEntry {
    // Other start tasks find entries by these guids: the favourites seed looks up "tw30", "tw09"
    // and "tw16", and the recommenders seed "tw16". Renaming one of them makes those tasks skip it
    // without an error.
    const char* guid;
    qint64 author; // 0: the account "zozuru"
    SeedKind kind;
    const char* text;  // post and review: HTML; note: the reader's text; comment: its text
    const char* extra; // note: the passage; comment entry: the commented guid
    int number;        // post: photos; review: stars (0: a shared book)
    const char* book;  // a catalogue title; "" none; for a note "" is a personal document
    unsigned flags;
};

constexpr char kAccount[] = "zozuru";
// Used by noteBody for a note whose book id is 0.
constexpr char kDocumentName[] = "我的读书报告.pdf";
// 2026-11-01 08:00 UTC; each entry is five hours after the one before.
constexpr qint64 kFirstTime = 1793520000;
// With index 59, "tw60" falls 295 hours after "tw01". The step is also much longer than the 30
// minutes over which addReactions spreads its comments, so those come before the next entry.
constexpr qint64 kStep = 5 * 3600;
constexpr qint64 kFirstPerson = 2001;
// personAt wraps at this number, so the ids from kFirstPerson up to kFirstPerson + kPeople - 1
// must all be people that exist.
constexpr qint64 kPeople = 12;
constexpr qint64 kMaxGenerated = 5000;
constexpr int kMaxHookName = 64;

// clang-format off
constexpr SeedEntry kEntries[] = {
    {"tw01", 2001, SeedKind::Post, "<p>今天开始重读《论语》，每天一章。</p>", "", 0, "", 0},
    {"tw02", 2002, SeedKind::Post, "<p>编辑部的窗外下雪了。</p>", "", 1, "", kPick},
    {"tw03", 2003, SeedKind::Post, "<p>周末的书店，两张照片。</p>", "", 2, "", 0},
    {"tw04", 2004, SeedKind::Post, "<p>图书馆的三个角落：</p><p>借书处、阅览室、还书箱。</p>", "", 3, "", 0},
    {"tw05", 2009, SeedKind::Book, "", "", 0, "红楼梦", 0},
    {"tw06", 2010, SeedKind::Book, "<p>太长了，读了一半。</p>", "", 1, "三国演义", kNoForwards},
    {"tw07", 2011, SeedKind::Book, "<p>情节不错，人物略单薄。</p>", "", 2, "水浒传", 0},
    {"tw08", 2001, SeedKind::Book, "<p>经典之作，常读常新。<br/>每一回都有新的体会。</p>", "", 3, "西游记", 0},
    {"tw09", 2002, SeedKind::Book, "<p>值得一读再读。</p>", "", 4, "诗经", kPick},
    {"tw10", 2003, SeedKind::Book, "<p>“关关雎鸠，在河之洲。”读到这里就停不下来，整本书的节奏和韵律都让人着迷，推荐给每一个喜欢诗的人。</p>", "", 5, "诗经", 0},
    {"tw11", 2004, SeedKind::Note, "学而时习之，这句话每次读都有新的理解。", "学而时习之，不亦说乎？", 0, "论语", 0},
    {"tw12", 2009, SeedKind::Note, "", "道可道，非常道；名可名，非常名。", 0, "道德经", 0},
    {"tw13", 2010, SeedKind::Note, "<p></p>", "满纸荒唐言，一把辛酸泪。", 0, "红楼梦", 0},
    {"tw14", 2011, SeedKind::Note, "这是我自己的读书报告里的一段。", "读书报告第三节：阅读的方法。", 0, "", 0},
    {"tw15", 2005, SeedKind::Post, "<p>没有名字的人也可以说话。</p>", "", 0, "", 0},
    {"tw16", 2006, SeedKind::Post, "<p>读书使人充实，讨论使人机智，笔记使人准确。写作之余，整理了今年读过的书：一共四十二本，其中小说十八本，历史十本，诗集六本，其余是杂书。明年想多读一些科学方面的书，也想把《红楼梦》再读一遍。</p>", "", 1, "", 0},
    {"tw17", 2007, SeedKind::Post, "<p>推荐一个读书网站：www.example.com/books ，还有 <a href='https://example.org/reading'>这篇文章</a>。</p>", "", 0, "", 0},
    {"tw18", 2008, SeedKind::Post, "<p>安全测试<img src='x' onerror='alert(1)'><iframe src='https://example.com/'></iframe><a href='javascript:alert(2)'>点我</a><script>alert(3)</script></p>", "", 0, "", 0},
    {"tw19", 2012, SeedKind::Post, "<p>今天读了<a href='/search/books.json/q=%E8%AE%BA%E8%AF%AD'>《论语》</a>，和<a href='/users/n/%E6%9E%97%E7%A7%8B%E8%AF%BB%E4%B9%A6'>@林秋读书</a> 讨论了一下午。</p>", "", 0, "", 0},
    {"tw20", 2001, SeedKind::Post, "<p>想读这本书很久了。</p>", "", 0, "红楼梦", kMention},
    {"tw21", 2002, SeedKind::Comment, "说得好！", "tw01", 0, "", 0},
    {"tw22", 2003, SeedKind::Comment, "照片拍得真好看。", "tw03", 0, "", 0},
    {"tw23", 2004, SeedKind::Comment, "我也喜欢这本书。", "tw05", 0, "", 0},
    {"tw24", 2009, SeedKind::Comment, "三星有点低了吧。", "tw07", 0, "", 0},
    {"tw25", 2010, SeedKind::Comment, "这句我也划过线。", "tw11", 0, "", 0},
    {"tw26", 2011, SeedKind::Comment, "道可道，非常道。", "tw12", 0, "", 0},
    {"tw27", 2001, SeedKind::Comment, "这条评论已经删除了。", "tw02", 0, "", kDeleted},
    {"tw28", 2002, SeedKind::Post, "<p>这条动态后来被删除了。</p>", "", 2, "", kDeleted},
    {"tw29", 2003, SeedKind::Comment, "原文不见了？", "tw28", 0, "", 0},
    {"tw30", 2004, SeedKind::Book, "<p>这篇书评被删除了。</p>", "", 3, "论语", kDeleted},
    {"tw31", 2009, SeedKind::Note, "这条笔记被删除了。", "有朋自远方来，不亦乐乎？", 0, "论语", kDeleted},
    {"tw32", 2010, SeedKind::Comment, "书评怎么没了。", "tw30", 0, "", 0},
    {"tw33", 0, SeedKind::Post, "<p>我的第一条动态，你好社区！</p>", "", 1, "", 0},
    {"tw34", 0, SeedKind::Book, "<p>送给所有喜欢古典的人。</p>", "", 4, "论语", 0},
    {"tw35", 2011, SeedKind::Post, "<p>一张拍坏了的照片。</p>", "", 2, "", kBroken},
    {"tw36", 2012, SeedKind::Book, "", "", 0, "西游记", kNoForwards},
    {"tw37", 2001, SeedKind::Note, "人不知而不愠，不亦君子乎？这是修养。", "人不知而不愠，不亦君子乎？", 0, "论语", kPick},
    {"tw38", 2002, SeedKind::Note, "", "上善若水。水善利万物而不争。", 0, "道德经", 0},
    {"tw39", 2003, SeedKind::Post, "<p>夜读。</p>", "", 3, "", 0},
    {"tw40", 2004, SeedKind::Post, "<p>一句话。</p>", "", 0, "", kNoForwards},
    {"tw41", 2009, SeedKind::Comment, "@林秋读书, 你也看看《红楼梦》吧。", "tw08", 0, "", 0},
    {"tw42", 2010, SeedKind::Comment, "<script>alert(1)</script> & 其他", "tw09", 0, "", 0},
    {"tw43", 2011, SeedKind::Comment, "赞同这段笔记。", "tw37", 0, "", 0},
    {"tw44", 2012, SeedKind::Comment, "下划线也有人评论。", "tw38", 0, "", 0},
    {"tw45", 2001, SeedKind::Comment, "第一张最好看。", "tw04", 0, "", 0},
    {"tw46", 2002, SeedKind::Book, "<p>第二次读，依然喜欢。</p>", "", 5, "红楼梦", 0},
    {"tw47", 2003, SeedKind::Post, "<p>长文一篇。</p><p>第一段：读书是一件安静的事情，不需要观众，也不需要掌声。</p><p>第二段：一本好书像一位老朋友，每次重逢都有新的话题。</p><p>第三段：读完一本书，合上它，世界好像变了一点点。</p><p>第四段：所以我每天都读一点。</p>", "", 0, "", 0},
    {"tw48", 2004, SeedKind::Note, "注意这一句的断句。", "知之为知之，不知为不知，是知也。", 0, "论语", 0},
    {"tw49", 2009, SeedKind::Post, "<p>两本书对比着读。</p>", "", 2, "", 0},
    {"tw50", 2010, SeedKind::Book, "", "", 0, "诗经", 0},
    {"tw51", 2011, SeedKind::Comment, "这本我也想读。", "tw50", 0, "", 0},
    {"tw52", 2012, SeedKind::Note, "", "天下皆知美之为美，斯恶已。", 0, "道德经", 0},
    {"tw53", 2001, SeedKind::Post, "<p>读书会今晚七点开始，欢迎大家来。</p>", "", 1, "", kPick},
    {"tw54", 2002, SeedKind::Comment, "又删了一条评论。", "tw33", 0, "", kDeleted},
    {"tw55", 2003, SeedKind::Book, "<p>四星，扣一星因为翻译。</p>", "", 4, "三国演义", 0},
    {"tw56", 2004, SeedKind::Post, "<p>今天的书单。</p>", "", 3, "", 0},
    {"tw57", 2009, SeedKind::Note, "这一章写得最好。", "孙悟空拜师学艺。", 0, "西游记", 0},
    {"tw58", 2010, SeedKind::Post, "<p>没有照片，只有文字。</p>", "", 0, "", 0},
    {"tw59", 0, SeedKind::Comment, "谢谢推荐！", "tw53", 0, "", 0},
    {"tw60", 2011, SeedKind::Post, "<p>最新的一条。</p>", "", 1, "", 0},
};

// addReactions picks from this list with a literal % 5, so the two must change together.
// seedReviewReactions uses the first text only.
constexpr const char* kCommentTexts[] = {
    "写得真好。", "同感！", "收藏了，周末去读。", "@林秋读书, 你怎么看？", "《论语》里也有类似的话。",
};
// clang-format on

QString seedText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An empty title answers 0 without a query. When several books share a title the lowest id wins,
// which keeps the choice the same from one start to the next.
qint64 bookNamed(Store& store, const char* title) {
    if (*title == '\0') {
        return 0;
    }
    return store.integer(QStringLiteral("SELECT id FROM books WHERE title = ? ORDER BY id LIMIT 1"),
                         {seedText(title)});
}

// The index counts from 0 but the file name from 1, and the directory cycles through t1, t2 and
// t3. The first photo of "tw04" is "/zqs/t1/tw04-1.jpg", and the broken second one of "tw35" is
// "/zqs/t2/broken-tw35-2.jpg".
QString photoPath(const QString& guid, int index, bool broken) {
    return QStringLiteral("/zqs/t%1/%2%3-%4.jpg")
        .arg(index % 3 + 1)
        .arg(broken ? QStringLiteral("broken-") : QString(), guid)
        .arg(index + 1);
}

QVariantMap noteBody(Store& store, qint64 author, const SeedEntry& seed, qint64 noteId,
                     qint64 bookId, qint64 at) {
    // A failed query or an unknown author leaves the pin empty and does not stop the seed.
    const auto rows = store.query(QStringLiteral("SELECT pin FROM users WHERE id = ?"), {author});
    const QString authorPin =
        rows && !rows->empty() ? rows->front().value(QStringLiteral("pin")).toString() : QString();
    QVariantMap body{
        {QStringLiteral("id"), noteId},
        {QStringLiteral("content"), seedText(seed.text)},
        {QStringLiteral("quote_text"), seedText(seed.extra)},
        {QStringLiteral("chapter_name"), QStringLiteral("第一章")},
        {QStringLiteral("book_id"), bookId},
        {QStringLiteral("user_id"), author},
        {QStringLiteral("qv_user_name"), authorPin},
        {QStringLiteral("written_at"), NotesTable::serverTime(at)},
        {QStringLiteral("updated_at"), NotesTable::serverTime(at)},
        {QStringLiteral("is_private"), false},
    };
    // Book id 0 stands for a personal document, as with "tw14". The document's name is added while
    // "book_id" stays in the body as 0.
    if (bookId == 0) {
        body.insert(QStringLiteral("document"),
                    QVariantMap{{QStringLiteral("name"), seedText(kDocumentName)}});
    }
    return body;
}

// Maps any n from 0 up onto the twelve people in turn: 0 gives 2001, 11 gives 2012 and 12 gives
// 2001 again. Up to twelve consecutive values therefore name different people, which the like
// loops rely on to reach their counts.
qint64 personAt(qint64 n) {
    return kFirstPerson + n % kPeople;
}

// A like that is already there is ignored and still counts as success; only a failing statement
// gives false. No time is passed, because the trigger recommend_times_insert stamps each new row
// with the current time.
bool like(Store& store, qint64 userId, const QString& guid) {
    return store
        .run(QStringLiteral("INSERT OR IGNORE INTO recommends (user_id, entity_guid)"
                            " VALUES (?, ?)"),
             {userId, guid})
        .has_value();
}

// Comments by the people and likes on the plain entry at `index`: index % 4 comments and
// index % 6 likes, and the account's like on every fifth.
bool addReactions(Store& store, qint64 account, int index, const QString& guid, qint64 at) {
    // The commenters, the texts and the times all follow from the index. For "tw03" (index 2)
    // there are two comments: by 2007 with text 2 after ten minutes, and by 2008 with text 3 after
    // twenty.
    for (int n = 0; n < index % 4; ++n) {
        if (!CommunityEntities::addComment(store, guid, personAt(index * 3 + n),
                                           seedText(kCommentTexts[(index + n) % 5]),
                                           at + (n + 1) * 600)) {
            return false;
        }
    }
    // Another multiplier than in the comment loop starts the likers at another person. For index 2
    // these are 2011 and 2012.
    for (int n = 0; n < index % 6; ++n) {
        if (!like(store, personAt(index * 5 + n), guid)) {
            return false;
        }
    }
    // The account's like is reached only when the account exists and the index is 1, 6, 11 and so
    // on. In the other cases the result is true without touching the store.
    return account <= 0 || index % 5 != 1 || like(store, account, guid);
}

// Builds the entity from its row, stores it and then adds its reactions. It gives false at the
// first failing step and leaves what was already written to the savepoint in seed.
bool seedEntry(Store& store, qint64 account, int index, const SeedEntry& seed) {
    CommunityEntity entity;
    entity.guid = seedText(seed.guid);
    entity.userId = seed.author == 0 ? account : seed.author;
    entity.createdAt = kFirstTime + index * kStep;
    entity.recommended = (seed.flags & kPick) != 0;
    entity.deleted = (seed.flags & kDeleted) != 0;
    // -1 marks an entry without a forwards count, as opposed to a count of 0. The others get 0, 1
    // or 2 by index.
    entity.forwards = (seed.flags & kNoForwards) != 0 ? -1 : index % 3;
    entity.bookId = bookNamed(store, seed.book);
    switch (seed.kind) {
    case SeedKind::Post:
        entity.renderType = QStringLiteral("UserTweet");
        entity.body = {{QStringLiteral("content"), seedText(seed.text)}};
        for (int n = 0; n < seed.number; ++n) {
            // Only the last photo of a kBroken post gets the broken path, so "tw35" has one good
            // photo followed by one broken one.
            entity.images.append(
                photoPath(entity.guid, n, (seed.flags & kBroken) != 0 && n == seed.number - 1));
        }
        // A post keeps its book id only when it has kMention and the book was found. Otherwise the
        // id is cleared and the entry is stored as a plain post.
        entity.bookMention = (seed.flags & kMention) != 0 && entity.bookId > 0;
        if (!entity.bookMention) {
            entity.bookId = 0;
        }
        break;
    case SeedKind::Book:
        entity.renderType = QStringLiteral("BookComment");
        entity.body = {{QStringLiteral("content"), seedText(seed.text)},
                       {QStringLiteral("rating"), seed.number}};
        // The stars tell a review from a shared book: "tw06" with 1 star gets action type 2, while
        // "tw05" with 0 gets type 1. The rating goes into the body in both cases.
        entity.actionType = seed.number > 0 ? 2 : 1;
        entity.actionText = seed.number > 0 ? QStringLiteral("写了书评") : QStringLiteral("分享了");
        break;
    case SeedKind::Note:
        entity.renderType = QStringLiteral("Note");
        // The note id is made from the index, so "tw11" (index 10) gets 9010. It stays fixed from
        // one data folder to the next as long as the row keeps its place.
        entity.body =
            noteBody(store, entity.userId, seed, 9000 + index, entity.bookId, entity.createdAt);
        entity.actionType = 3;
        entity.actionText = QStringLiteral("写了笔记");
        break;
    case SeedKind::Comment: {
        entity.renderType = QStringLiteral("EntityComment");
        entity.targetGuid = seedText(seed.extra);
        entity.body = {{QStringLiteral("content"), seedText(seed.text)}};
        // The comment must be stored before the entry, because the entry carries the comment's id.
        // Each commented guid stands earlier in kEntries than the entry that comments on it; keep
        // that order when adding rows. The deleted flag is handed to the comment as well as set on
        // the entry.
        const auto commentId =
            CommunityEntities::addComment(store, entity.targetGuid, entity.userId,
                                          seedText(seed.text), entity.createdAt, entity.deleted);
        if (!commentId) {
            return false;
        }
        entity.commentId = *commentId;
        break;
    }
    }
    if (!CommunityEntities::insert(store, entity)) {
        return false;
    }
    return seed.kind == SeedKind::Comment ||
           addReactions(store, account, index, entity.guid, entity.createdAt);
}

// Likes and comments on the readers' reviews from the eleventh newest on, the older ones
// liked most, so the square by popularity starts where the square by time does not.
bool seedReviewReactions(Store& store) {
    // Skips the ten newest reviews and takes the next six, with the id breaking ties between equal
    // times. With ten reviews or fewer the result is empty and the function succeeds without
    // adding anything.
    const auto rows = store.query(QStringLiteral("SELECT id FROM book_reviews WHERE ebook_id"
                                                 " IS NOT NULL ORDER BY created_at DESC, id DESC"
                                                 " LIMIT 6 OFFSET 10"));
    if (!rows) {
        return false;
    }
    int place = 0;
    for (const QVariantMap& row : *rows) {
        const QString guid = QStringLiteral("review-") + row.value(QStringLiteral("id")).toString();
        // The number of likes grows with age: the newest of the six gets one, from 2001, and the
        // oldest gets six, from 2001 to 2006.
        for (int n = 0; n <= place; ++n) {
            if (!like(store, personAt(n), guid)) {
                return false;
            }
        }
        // The places 0, 2 and 4 get one comment each, from 2001, 2003 and 2005, all with the same
        // time.
        if (place % 2 == 0 &&
            !CommunityEntities::addComment(store, guid, personAt(place), seedText(kCommentTexts[0]),
                                           kFirstTime)) {
            return false;
        }
        ++place;
    }
    return true;
}

// At each start until it has run once (so a data folder made before this area gets it too).
bool seed(ServerContext& context) {
    Store& store = context.store;
    // The first entry stands for the whole seed. This holds because everything is written inside
    // one savepoint, so "tw01" is there only if the rest succeeded too. The first row must also
    // keep a fixed author: an entry of the account can be left out, and the seed would then run
    // again at the next start.
    if (CommunityEntities::sequence(store, seedText(kEntries[0].guid)) > 0) {
        return true;
    }
    const qint64 account =
        store.integer(QStringLiteral("SELECT id FROM users WHERE pin = ?"), {seedText(kAccount)});
    if (!store.exec(QStringLiteral("SAVEPOINT entities"))) {
        return false;
    }
    bool done = seedReviewReactions(store);
    int index = 0;
    for (const SeedEntry& entry : kEntries) {
        // Without the account its own entries are left out.
        if (done && (entry.author != 0 || account > 0)) {
            done = seedEntry(store, account, index, entry);
        }
        // Counts skipped entries too, so the times and reactions of the later ones are the same
        // with and without the account.
        ++index;
    }
    if (!done) {
        // ROLLBACK TO undoes the writes but leaves the savepoint open, which is why the RELEASE
        // below runs after a failure as well as after success.
        store.exec(QStringLiteral("ROLLBACK TO entities"));
    }
    store.exec(QStringLiteral("RELEASE entities"));
    return done;
}

// POST /__test/community/entities with "count" (1–5000) and optional "user_name" (the author,
// made when new; else the twelve seeded people in turn) and "photos" (1, the default: every
// third post has one to three photos; 0: none): that many say-something posts, the newest
// now. Answers "guids", oldest first.
ApiReply addPosts(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto count = fields.integer(QStringLiteral("count"), 1, kMaxGenerated);
    const auto name = fields.text(QStringLiteral("user_name"), kMaxHookName, false);
    const auto photos = fields.integer(QStringLiteral("photos"), 0, 1, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    std::optional<qint64> author;
    if (name) {
        // This runs before the savepoint is opened, so a user made here stays even when the posts
        // are rolled back.
        const auto user = Sessions::findOrAddUser(store, *name);
        if (!user) {
            return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
        }
        author = user->id;
    }
    // Numbering goes on from earlier calls: with three generated posts stored, the next is
    // "gen-4". Counting works as long as generated rows stay in the table; a removed one would
    // make the next number collide with an existing guid.
    const qint64 first = store.integer(QStringLiteral("SELECT COUNT(*) FROM community_entities"
                                                      " WHERE guid LIKE 'gen-%'")) +
                         1;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!store.exec(QStringLiteral("SAVEPOINT generated"))) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    QVariantList guids;
    for (qint64 n = first; n < first + *count; ++n) {
        CommunityEntity entity;
        entity.guid = QStringLiteral("gen-%1").arg(n);
        entity.userId = author.value_or(personAt(n));
        entity.renderType = QStringLiteral("UserTweet");
        QString text = QStringLiteral("第%1条动态。").arg(n);
        // The length varies with n, from no extra sentence to four, and every seventh post also
        // links a book. Post 14 gets four sentences and the link.
        for (qint64 part = 0; part < n % 5; ++part) {
            text += QStringLiteral("今天读了一会儿书，记下几句感想，和大家分享。");
        }
        if (n % 7 == 0) {
            text += QStringLiteral("<a href='/books/1'>《论语》</a>");
        }
        entity.body = {{QStringLiteral("content"), QStringLiteral("<p>%1</p>").arg(text)}};
        if (photos.value_or(1) == 1 && n % 3 == 0) {
            // The number of photos cycles through 2, 3 and 1: post 3 gets two, post 6 three and
            // post 9 one.
            for (int k = 0; k < int(n / 3 % 3) + 1; ++k) {
                entity.images.append(photoPath(entity.guid, k, false));
            }
        }
        // Posts are one second apart and end at now. With first 4 and a count of 3, posts 4, 5 and
        // 6 get now - 2, now - 1 and now.
        entity.createdAt = now - (first + *count - 1 - n);
        entity.forwards = 0;
        if (!CommunityEntities::insert(store, entity)) {
            // One failing insert takes back the whole batch, so no partial run is left to disturb
            // the numbering of the next call.
            store.exec(QStringLiteral("ROLLBACK TO generated"));
            store.exec(QStringLiteral("RELEASE generated"));
            return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
        }
        guids.append(entity.guid);
    }
    store.exec(QStringLiteral("RELEASE generated"));
    return ApiReply::ok({{QStringLiteral("guids"), guids}});
}

} // namespace communityentityseed

void registerCommunityEntitySeed(ApiRegistry& registry) {
    // The favourites and recommenders seeds skip entries they do not find and try again at the
    // next start, so their data appears in the same start only if this task runs before them.
    registry.addStartTask(communityentityseed::seed);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/community/entities"),
                         communityentityseed::addPosts);
}

} // namespace storeserver
