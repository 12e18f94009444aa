// What the app refreshes after a login, or at a launch without one: which books have a newer
// file than the one a reader holds ("ebookFileUpdate"), and the splash pictures
// ("startScreenV2"), whose pictures this server draws and serves at /splash/picture. Test
// hooks mark books as updated and replace the splash list a platform is answered.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

#include <QtCore/QBuffer>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace storeserver {

namespace {

constexpr qint64 kMaxId = 9'000'000'000'000'000;
// The client asks about at most this many books at once.
constexpr qsizetype kMaxIdsPerRequest = 100;
constexpr int kMaxIdsText = 2000;
constexpr int kMaxText = 200;
constexpr int kMaxScreenPics = 64 * 1024;
constexpr char kPicturePath[] = "/splash/picture";
constexpr char kPhonePlatform[] = "2";
constexpr char kTabletPlatform[] = "3";
constexpr int kPictureWidth = 90;
constexpr int kPictureHeight = 160;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// Decimal ids joined by ","; nothing when one of them is not an id.
std::optional<QList<qint64>> idList(const QString& joined) {
    QList<qint64> ids;
    for (const QString& part : joined.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool valid = false;
        const qint64 id = part.trimmed().toLongLong(&valid);
        if (!valid || id < 1 || id > kMaxId) {
            return std::nullopt;
        }
        ids.append(id);
    }
    return ids;
}

// "ebookFileUpdate" ("ids": 1 to 100 book ids joined by ","; "uuid"): "resultList", one
// {"ebookId", "needUpdate"} per id in the order asked.
ApiReply fileUpdates(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto joined = fields.text(key("ids"), kMaxIdsText);
    fields.text(key("uuid"), kMaxText);
    const auto ids = fields.ok() ? idList(*joined) : std::nullopt;
    if (!ids || ids->isEmpty() || ids->size() > kMaxIdsPerRequest) {
        return ApiReply::parameterError();
    }
    QVariantList results;
    for (const qint64 id : *ids) {
        const auto rows = context.store.query(
            QStringLiteral("SELECT book_id FROM book_file_updates WHERE book_id = ?"), {id});
        if (!rows) {
            return serverError();
        }
        results.append(QVariantMap{{key("ebookId"), id}, {key("needUpdate"), !rows->empty()}});
    }
    return ApiReply::ok({{key("resultList"), results}});
}

// The seeded entries of a platform, their pictures on the server the client reached.
std::optional<QVariantList> seededEntries(const ApiRequest& request, ServerContext& context,
                                          const QString& clientPlatform) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM splash_entries WHERE client_platform = ? ORDER BY id"),
        {clientPlatform});
    if (!rows) {
        return std::nullopt;
    }
    QVariantList entries;
    for (const QVariantMap& row : *rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const QString url = request.origin() + key(kPicturePath) + QStringLiteral("?id=%1").arg(id);
        entries.append(QVariantMap{
            {key("id"), id},
            {key("url"), url},
            {key("adText"), row.value(QStringLiteral("ad_text"))},
            {key("adTextLeftPercent"), row.value(QStringLiteral("left_percent"))},
            {key("adTextTopPercent"), row.value(QStringLiteral("top_percent"))},
        });
    }
    return entries;
}

// "startScreenV2" ("clientPlatform": "2" phone, "3" tablet): "screenPics", the platform's
// entries, or what /__test/splash/reply set for it.
ApiReply splashScreens(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto clientPlatform = fields.text(key("clientPlatform"), 1);
    if (!fields.ok() ||
        (*clientPlatform != key(kPhonePlatform) && *clientPlatform != key(kTabletPlatform))) {
        return ApiReply::parameterError();
    }
    const auto replaced = context.store.query(
        QStringLiteral("SELECT screen_pics FROM splash_replies WHERE client_platform = ?"),
        {*clientPlatform});
    if (!replaced) {
        return serverError();
    }
    if (!replaced->empty()) {
        const QVariant pics = replaced->front().value(QStringLiteral("screen_pics"));
        if (pics.isNull()) {
            return ApiReply::ok();
        }
        const auto list = platform::Json::parseArray(pics.toString().toUtf8());
        return list.ok() ? ApiReply::ok({{key("screenPics"), list.value}}) : serverError();
    }
    const auto entries = seededEntries(request, context, *clientPlatform);
    return entries ? ApiReply::ok({{key("screenPics"), *entries}}) : serverError();
}

// GET /splash/picture?id=N (a page): a small PNG in a colour of its own for every id.
ApiReply picture(const ApiRequest& request, ServerContext&) {
    BodyFields fields(request.fields);
    const auto id = fields.integer(key("id"), 1, kMaxId);
    if (!fields.ok()) {
        return ApiReply::raw("not found", "text/plain; charset=utf-8", 404);
    }
    constexpr int kHues = 360;
    constexpr int kHueStep = 47;
    constexpr int kSaturation = 160;
    constexpr int kValue = 220;
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(*id * kHueStep % kHues), kSaturation, kValue));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return serverError();
    }
    return ApiReply::raw(bytes, "image/png");
}

// POST /__test/book-files/updates with "book_ids" (joined by ",") and "need_update" (0 or 1,
// default 1): those books have a newer file, or no longer have one.
ApiReply setFileUpdates(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto joined = fields.text(key("book_ids"), kMaxIdsText * 10);
    const auto needUpdate = fields.integer(key("need_update"), 0, 1, false).value_or(1);
    const auto ids = fields.ok() ? idList(*joined) : std::nullopt;
    if (!ids) {
        return ApiReply::parameterError();
    }
    const QString statement =
        needUpdate == 1
            ? QStringLiteral("INSERT OR REPLACE INTO book_file_updates (book_id) VALUES (?)")
            : QStringLiteral("DELETE FROM book_file_updates WHERE book_id = ?");
    for (const qint64 id : *ids) {
        if (!context.store.run(statement, {id})) {
            return serverError();
        }
    }
    return ApiReply::ok();
}

// POST /__test/splash/reply with "client_platform" and "screen_pics" (a JSON array, sent as
// it is; absent: the reply leaves "screenPics" out): what "startScreenV2" answers that
// platform from now on.
ApiReply setSplashReply(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto clientPlatform = fields.text(key("client_platform"), 1);
    const auto pics = fields.text(key("screen_pics"), kMaxScreenPics, false);
    if (!fields.ok() ||
        (*clientPlatform != key(kPhonePlatform) && *clientPlatform != key(kTabletPlatform)) ||
        (pics && !platform::Json::parseArray(pics->toUtf8()).ok())) {
        return ApiReply::parameterError();
    }
    const bool done = context.store
                          .run(QStringLiteral("INSERT OR REPLACE INTO splash_replies"
                                              " (client_platform, screen_pics) VALUES (?, ?)"),
                               {*clientPlatform, pics ? QVariant(*pics) : QVariant()})
                          .has_value();
    return done ? ApiReply::ok() : serverError();
}

// DELETE /__test/splash/reply: every platform is answered its seeded entries again.
ApiReply clearSplashReplies(const ApiRequest&, ServerContext& context) {
    return context.store.run(QStringLiteral("DELETE FROM splash_replies")) ? ApiReply::ok()
                                                                           : serverError();
}

// First start: two splash entries per platform, and the first catalogue book has a newer file.
bool seedShelfRefresh(ServerContext& context) {
    struct Entry {
        qint64 id;
        const char* platform;
        const char* adText;
        int left;
        int top;
    };
    const Entry entries[] = {
        {1, kPhonePlatform, "书香满屋，好书常伴", 10, 70},
        {2, kPhonePlatform, "每天读一点", 10, 80},
        {3, kTabletPlatform, "书香满屋，好书常伴", 20, 70},
        {4, kTabletPlatform, "每天读一点", 20, 80},
    };
    for (const Entry& entry : entries) {
        if (!context.store.run(QStringLiteral("INSERT INTO splash_entries (id, client_platform,"
                                              " ad_text, left_percent, top_percent)"
                                              " VALUES (?, ?, ?, ?, ?)"),
                               {entry.id, key(entry.platform), QString::fromUtf8(entry.adText),
                                entry.left, entry.top})) {
            return false;
        }
    }
    return context.store
        .run(QStringLiteral("INSERT INTO book_file_updates (book_id)"
                            " SELECT id FROM books ORDER BY id LIMIT 1"))
        .has_value();
}

} // namespace

void registerShelfRefreshApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_file_updates ("
                                     " book_id INTEGER PRIMARY KEY)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS splash_entries ("
                                     " id INTEGER PRIMARY KEY, client_platform TEXT NOT NULL,"
                                     " ad_text TEXT NOT NULL, left_percent INTEGER NOT NULL,"
                                     " top_percent INTEGER NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS splash_replies ("
                                     " client_platform TEXT PRIMARY KEY, screen_pics TEXT)"));
    registry.addSeed(seedShelfRefresh);
    registry.addFunction({}, QStringLiteral("ebookFileUpdate"), fileUpdates);
    registry.addFunction({}, QStringLiteral("startScreenV2"), splashScreens);
    registry.addPage(QStringLiteral("GET"), key(kPicturePath), picture);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/book-files/updates"),
                         setFileUpdates);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/splash/reply"), setSplashReply);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/splash/reply"),
                         clearSplashReplies);
}

} // namespace storeserver
