/*
 * Holds a constant table of community people and copies it into the user, profile, community and
 * social account tables when the seeds run. The lookup by id and the id list read the constant
 * table, while communityFields reads the database and so takes the id of any user. addCrowd adds
 * numbered plain users in bulk inside one savepoint, and the test hook passes its checked count on
 * to it. registerArea ties these together; the seed writes to both tables added there, so they
 * must exist before it runs.
 */
#include "tools/store-server/CommunityPeople.h"

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/ServerContext.h"
#include "tools/store-server/Store.h"

#include <QtCore/QVariantList>

namespace storeserver {

namespace {

// clang-format off
constexpr std::array<CommunityPerson, CommunityPeople::kCount> kPeople{{
    {2001, "linqiu", "林秋读书", 1, "知名书评人", 1, "每周读两本书，写一篇书评。", "linqiu.example.com",
     "linqiu@example.com", "林秋的QQ", "林秋在微博", "林秋在豆瓣"},
    {2002, "chenmo", "陈默", 2, "出版社编辑", 0, "做书的人，也读书。", "", "", "", "陈默说书", ""},
    {2003, "suwan", "苏晚", 3, "阅读会员", 1, "喜欢诗和远方。", "", "", "", "", "苏晚读诗"},
    {2004, "xiaoyuan", "校园书友", 1020, "北京大学", 0, "图书馆常客。", "", "", "", "", ""},
    {2005, "nameless", "", 0, "", -1, "", "", "", "", "", ""},
    {2006, "changjian", "长简", 1, "作家，著有长篇小说三部", 0,
     "读书使人充实，讨论使人机智，笔记使人准确，读史使人明智，读诗使人灵秀，数学使人周密。", "", "",
     "", "", ""},
    {2007, "yuntian", "云天", 0, "", 0, "写代码，读小说。", "https://yuntian.example.com/blog", "", "",
     "", ""},
    {2008, "oddlink", "怪链接", 0, "", 1, "", "httpx:odd.example.com", "", "", "", ""},
    {2009, "mengshu", "梦书", 0, "", 1, "红楼梦爱好者。", "", "mengshu@example.com", "", "", ""},
    {2010, "guwen", "古文君", 2, "古籍整理者", 0, "论语、史记、诗经。", "", "", "古文君", "", ""},
    {2011, "xiaolu", "小鹿", 0, "", 1, "", "", "", "", "", ""},
    {2012, "tangshi", "唐诗三百", 0, "", 0, "每天一首唐诗。", "", "", "", "唐诗每日", "唐诗三百"},
    {2013, "mobei", "墨北", 3, "阅读会员", 0, "推理小说迷。", "", "", "", "", ""},
    {2014, "qingcheng", "青橙", 0, "", 1, "旅行和读书。", "qingcheng.example.org", "", "", "", ""},
    {2015, "shuchong", "书虫一号", 0, "", -1, "", "", "", "", "", ""},
    {2016, "luxunmi", "鲁迅迷", 1, "现代文学研究者", 0, "横眉冷对千夫指。", "", "", "", "", ""},
    {2017, "anran", "安然", 0, "", 1, "慢慢读。", "", "", "", "", ""},
    {2018, "feiyu", "飞鱼", 0, "", 0, "科幻与历史。", "", "", "飞鱼", "", ""},
    {2019, "xingye", "星野", 1020, "复旦大学", 1, "文学社社长。", "", "", "", "", ""},
    {2020, "lanshan", "蓝山", 0, "", 0, "", "", "", "", "", ""},
    {2021, "wenjing", "文静", 0, "", 1, "读书笔记整理中。", "", "", "", "", ""},
    {2022, "haoshu", "好书推荐官", 2, "书店店长", 0, "每月推荐十本好书。", "haoshu.example.com", "",
     "", "", ""},
    {2023, "xiaoxue", "小雪", 0, "", 1, "", "", "", "", "", ""},
    {2024, "yeban", "夜半读书", 0, "", 0, "失眠的时候读书。", "", "", "", "", ""},
    {2025, "shanshui", "山水之间", 3, "阅读会员", 0, "山水游记。", "", "", "", "", ""},
    {2026, "libai", "太白粉丝", 0, "", 0, "将进酒，杯莫停。", "", "", "", "", ""},
    {2027, "zhiyu", "知鱼", 0, "", 1, "", "", "", "", "", ""},
    {2028, "chunfeng", "春风", 1, "电台主播", 1, "用声音读书。", "", "", "", "", ""},
    {2029, "mumu", "木木", 0, "", -1, "", "", "", "", "", ""},
    {2030, "sherlock", "贝克街读者", 0, "", 0, "Sherlock and Watson.", "", "", "", "", ""},
}};
// clang-format on

constexpr int kMaxCrowd = 5000;

// The table's literals hold Chinese text as UTF-8; fromLatin1 would turn each byte into a
// character of its own. Keys and sources are plain ASCII and do without this.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The id another network knows a seeded account by.
QString socialUid(const char* source, const CommunityPerson& person) {
    // Source "qq" and id 2001 give "qq2001", so the uid is the same on each seeding and differs
    // between networks and people.
    return QStringLiteral("%1%2").arg(QString::fromLatin1(source)).arg(person.id);
}

// Stores one account under (user_id, position). An existing row in that slot is replaced, so a
// repeated call leaves one row, not two.
bool addSocial(Store& store, const CommunityPerson& person, int position, const char* source,
               const char* name) {
    // An empty name means the person has no account on this network. That counts as success, or
    // seedPerson would stop and fail the whole seed.
    if (*name == '\0') {
        return true;
    }
    return store
        .run(QStringLiteral("INSERT OR REPLACE INTO user_social_accounts"
                            " (user_id, position, source, uid, name) VALUES (?, ?, ?, ?, ?)"),
             {person.id, position, QString::fromLatin1(source), socialUid(source, person),
              text(name)})
        .has_value();
}

// Writes one person's rows and stops at the first failure. The users row goes first because the
// other tables refer to its id. There is no rollback here; undoing a half-written person is left
// to the surrounding transaction.
bool seedPerson(Store& store, const CommunityPerson& person) {
    if (!store.run(
            QStringLiteral("INSERT OR IGNORE INTO users (id, pin, nick_name) VALUES (?, ?, ?)"),
            {person.id, text(person.pin), text(person.nickName)})) {
        return false;
    }
    // A sex of 0 or more goes through AccountProfiles::update, and a negative one takes the insert
    // below instead. Person 2001 with 1 comes here; person 2005 with -1 does not.
    if (person.sex >= 0 && !AccountProfiles::update(store, person.id, text(person.nickName),
                                                    person.sex, text(person.summary))) {
        return false;
    }
    // The insert names no sex column, so a new row keeps whatever default the table gives it. OR
    // IGNORE leaves a profile that already exists as it is.
    if (person.sex < 0 && !store.run(QStringLiteral("INSERT OR IGNORE INTO user_profiles"
                                                    " (user_id, summary) VALUES (?, ?)"),
                                     {person.id, text(person.summary)})) {
        return false;
    }
    if (!store.run(QStringLiteral("INSERT OR REPLACE INTO user_community"
                                  " (user_id, role, vname, blog, email) VALUES (?, ?, ?, ?, ?)"),
                   {person.id, person.role, text(person.roleName), text(person.blog),
                    text(person.email)})) {
        return false;
    }
    // The positions fix the order in which communityFields lists the accounts. A skipped network
    // leaves a gap in them, which does no harm as they are only sorted by.
    return addSocial(store, person, 0, "qq", person.qq) &&
           addSocial(store, person, 1, "sina", person.sina) &&
           addSocial(store, person, 2, "douban", person.douban);
}

// POST /__test/community/crowd with "count" (1-5000): that many plain users; "ids".
ApiReply addCrowdHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    // The upper bound of 5000 also makes the later cast of the count to int lossless.
    const auto count = fields.integer(QStringLiteral("count"), 1, kMaxCrowd);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const auto ids = CommunityPeople::addCrowd(context.store, int(*count));
    if (!ids) {
        return ApiReply::failure(QString::fromLatin1(replycode::kServerError));
    }
    QVariantList list;
    for (const qint64 id : *ids) {
        list.append(id);
    }
    return ApiReply::ok({{QStringLiteral("ids"), list}});
}

} // namespace

const std::array<CommunityPerson, CommunityPeople::kCount>& CommunityPeople::people() {
    return kPeople;
}

// Answers null for an id outside the constant table, such as that of a crowd user, even if the
// database knows it. The pointer leads into static data, so the caller must not free it.
const CommunityPerson* CommunityPeople::byId(qint64 id) {
    for (const CommunityPerson& person : kPeople) {
        if (person.id == id) {
            return &person;
        }
    }
    return nullptr;
}

// The ids keep the table's order. seedFollows lets each person follow the next two by position and
// wraps at the end, so 2030 follows 2001 and 2002; moving a row changes who follows whom.
QList<qint64> CommunityPeople::ids() {
    QList<qint64> ids;
    for (const CommunityPerson& person : kPeople) {
        ids.append(person.id);
    }
    return ids;
}

void CommunityPeople::registerArea(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS user_community ("
                                     " user_id INTEGER PRIMARY KEY REFERENCES users(id),"
                                     " role INTEGER NOT NULL DEFAULT 0,"
                                     " vname TEXT NOT NULL DEFAULT '',"
                                     " blog TEXT NOT NULL DEFAULT '',"
                                     " email TEXT NOT NULL DEFAULT '')"));
    // The key of user and position gives each user one account per slot.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS user_social_accounts ("
                                     " user_id INTEGER NOT NULL REFERENCES users(id),"
                                     " position INTEGER NOT NULL,"
                                     " source TEXT NOT NULL,"
                                     " uid TEXT NOT NULL,"
                                     " name TEXT NOT NULL,"
                                     " PRIMARY KEY (user_id, position))"));
    registry.addSeed(seed);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/community/crowd"), addCrowdHook);
}

// The first person that cannot be stored ends the seed with false, and the people after that one
// are not tried.
bool CommunityPeople::seed(ServerContext& context) {
    // Seeds run in the first start's transaction.
    for (const CommunityPerson& person : kPeople) {
        if (!seedPerson(context.store, person)) {
            return false;
        }
    }
    return true;
}

// Numbering goes on from the count of existing crowd users: with 3 there, `first` is 4, and a
// count of 2 makes "crowd4" and "crowd5". The result holds all the new ids in that order, or
// nothing if a step failed.
std::optional<QList<qint64>> CommunityPeople::addCrowd(Store& store, int count) {
    const qint64 first =
        store.integer(QStringLiteral("SELECT COUNT(*) FROM users WHERE pin LIKE 'crowd%'")) + 1;
    // A savepoint works both inside an open transaction, where a second BEGIN would fail, and on
    // its own. It also spares a separate commit for each insert.
    if (!store.exec(QStringLiteral("SAVEPOINT crowd"))) {
        return std::nullopt;
    }
    QList<qint64> ids;
    for (qint64 n = first; n < first + count; ++n) {
        const auto id =
            store.run(QStringLiteral("INSERT INTO users (pin, nick_name) VALUES (?, ?)"),
                      {QStringLiteral("crowd%1").arg(n), QStringLiteral("读者%1").arg(n)});
        if (!id) {
            // ROLLBACK TO undoes the inserts but keeps the savepoint open, so the RELEASE after it
            // is needed to close it.
            store.exec(QStringLiteral("ROLLBACK TO crowd"));
            store.exec(QStringLiteral("RELEASE crowd"));
            return std::nullopt;
        }
        ids.append(*id);
    }
    // With no outer transaction this release is the commit and can fail, so the ids are handed out
    // only once it has succeeded.
    if (!store.exec(QStringLiteral("RELEASE crowd"))) {
        return std::nullopt;
    }
    return ids;
}

// "role" is present for any user, 0 when there is no community row. The other keys appear only
// when they have a value, so a reader of the map must expect them to be absent.
QVariantMap CommunityPeople::communityFields(Store& store, qint64 userId) {
    QVariantMap fields{{QStringLiteral("role"), 0}};
    const auto rows = store.query(
        QStringLiteral("SELECT role, vname, blog, email FROM user_community WHERE user_id = ?"),
        {userId});
    // A failed query is treated like a missing row: the defaults stay and no error reaches the
    // caller.
    if (rows && !rows->empty()) {
        const QVariantMap& row = rows->front();
        fields.insert(QStringLiteral("role"), row.value(QStringLiteral("role")).toLongLong());
        const auto addText = [&](const char* column, const char* name) {
            const QString value = row.value(QString::fromLatin1(column)).toString();
            if (!value.isEmpty()) {
                fields.insert(QString::fromLatin1(name), value);
            }
        };
        // The reply names differ from the columns for two of the three: "blog" goes out as
        // "blog_address" and "email" as "contact_email".
        addText("vname", "vname");
        addText("blog", "blog_address");
        addText("email", "contact_email");
    }
    const auto accounts = store.query(QStringLiteral("SELECT source, uid, name FROM"
                                                     " user_social_accounts WHERE user_id = ?"
                                                     " ORDER BY position"),
                                      {userId});
    if (accounts && !accounts->empty()) {
        QVariantList list;
        // Each row goes out as it was read, keyed by column name. The SELECT list is therefore the
        // reply's shape, and a column added there would show up in the answer.
        for (const QVariantMap& account : *accounts) {
            list.append(account);
        }
        fields.insert(QStringLiteral("public_social_accounts"), list);
    }
    return fields;
}

void registerCommunityPeople(ApiRegistry& registry) {
    CommunityPeople::registerArea(registry);
}

} // namespace storeserver
