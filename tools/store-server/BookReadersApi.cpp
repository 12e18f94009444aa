// The readers of a book ("getBookRecentlyUserInfos"): the community users who read it lately,
// most recent first, with their avatars from the account area, and how many read it in all.
// Eight readers of 论语 (1) and three of 孟子 (2) are seeded, five of them reader accounts of
// their own with drawn avatars; a test hook sets the readers of any book.

#include "tools/store-server/AccountProfiles.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include "platform/core/Json.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace storeserver {

namespace {

constexpr char kReadersNoSuchBook[] = "80";
constexpr char kReadersNoSuchBookMessage[] = "该图书不存在或者已下柜!";
// The most readers one reply lists; "amount" counts them all.
constexpr qint64 kListedBookReaders = 20;
constexpr int kMaxReaderPins = 2000;
constexpr int kReaderAvatarSide = 96;

QString readersKey(const char* name) {
    return QString::fromLatin1(name);
}

struct SeedBookReader {
    const char* pin;
    const char* nickName;
    int sex;
    const char* color; // of the drawn avatar; nullptr: none
};

constexpr SeedBookReader kSeedBookReaders[] = {
    {"reader01", "书虫小一", 0, "#d9414e"}, {"reader02", "读书二号", 1, "#0099ff"},
    {"reader03", "夜读三更", 0, "#2e9e5b"}, {"reader04", "四书五经", 1, "#f0a030"},
    {"reader05", "无名读者", 0, nullptr},
};

struct SeedBookReading {
    qint64 bookId;
    const char* pins; // most recent first
};

constexpr SeedBookReading kSeedBookReadings[] = {
    {1, "reader01,reader02,phoneuser,reader03,zozuru,reader04,plainuser,reader05"},
    {2, "reader02,reader04,zozuru"},
};

// A round face of one colour on white, as a JPEG.
QByteArray drawReaderAvatar(const QString& color) {
    QImage image(kReaderAvatarSide, kReaderAvatarSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromString(color));
    painter.drawEllipse(QRectF(8, 8, kReaderAvatarSide - 16, kReaderAvatarSide - 16));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(34, 24, 28, 28));
    painter.drawChord(QRectF(22, 56, 52, 44), 0, 180 * 16);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Replaces the readers of a book by the users of `pins`, most recent first, adding users the
// server does not know yet.
bool setBookReaders(Store& store, qint64 bookId, const QStringList& pins) {
    if (!store.run(QStringLiteral("DELETE FROM book_readers WHERE book_id = ?"), {bookId})) {
        return false;
    }
    qint64 position = 0;
    for (const QString& pin : pins) {
        const auto user = Sessions::findOrAddUser(store, pin);
        if (!user || !store.run(QStringLiteral("INSERT OR REPLACE INTO book_readers"
                                               " (book_id, user_id, position) VALUES (?, ?, ?)"),
                                {bookId, user->id, position++})) {
            return false;
        }
    }
    return true;
}

bool seedBookReaders(ServerContext& context) {
    Store& store = context.store;
    for (const SeedBookReader& reader : kSeedBookReaders) {
        const auto user = Sessions::findOrAddUser(store, readersKey(reader.pin));
        if (!user || !AccountProfiles::update(store, user->id, QString::fromUtf8(reader.nickName),
                                              reader.sex, QString())) {
            return false;
        }
        if (reader.color && !AccountProfiles::setAvatar(
                                store, user->id, drawReaderAvatar(readersKey(reader.color)))) {
            return false;
        }
    }
    for (const SeedBookReading& reading : kSeedBookReadings) {
        if (!setBookReaders(store, reading.bookId, readersKey(reading.pins).split(u','))) {
            return false;
        }
    }
    return true;
}

// One reader as the gateway lists readers: "nickName", "pin", "usex" (null until chosen) and
// "yunBigImageUrl" (the avatar's address; absent without one).
QVariantMap bookReaderEntry(Store& store, const AccountProfile& profile, const QString& origin) {
    const QVariantMap user = AccountProfiles::userObject(store, profile, origin);
    QVariantMap entry{
        {readersKey("nickName"), profile.nickName},
        {readersKey("pin"), profile.pin},
        {readersKey("usex"), profile.sex ? QVariant(*profile.sex) : platform::Json::null()}};
    if (user.contains(QStringLiteral("avatar"))) {
        entry.insert(readersKey("yunBigImageUrl"), user.value(QStringLiteral("avatar")));
    }
    return entry;
}

// "getBookRecentlyUserInfos" ("bookId"): "userInfos", the latest readers, and "amount", all
// of them; 80 for a book the catalogue lacks.
ApiReply recentBookReaders(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto bookId = fields.integer(readersKey("bookId"), 1, StoreBooks::kMaxId);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!StoreBooks::bookRow(context.store, *bookId)) {
        return ApiReply::failure(readersKey(kReadersNoSuchBook),
                                 QString::fromUtf8(kReadersNoSuchBookMessage));
    }
    const auto rows = context.store.query(QStringLiteral("SELECT user_id FROM book_readers"
                                                         " WHERE book_id = ? ORDER BY position"
                                                         " LIMIT ?"),
                                          {*bookId, kListedBookReaders});
    if (!rows) {
        return ApiReply::failure(readersKey(replycode::kServerError));
    }
    QVariantList readers;
    for (const QVariantMap& row : *rows) {
        const auto profile = AccountProfiles::byUserId(
            context.store, row.value(QStringLiteral("user_id")).toLongLong());
        if (profile) {
            readers.append(bookReaderEntry(context.store, *profile, request.origin()));
        }
    }
    const qint64 amount = context.store.integer(
        QStringLiteral("SELECT COUNT(*) FROM book_readers WHERE book_id = ?"), {*bookId});
    return ApiReply::ok({{readersKey("userInfos"), readers}, {readersKey("amount"), amount}});
}

// POST /__test/catalogue/readers with "book_id" and "pins" (account names, most recent first,
// joined by commas; empty for none): the book's readers from now on.
ApiReply setBookReadersHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(readersKey("book_id"), 1, StoreBooks::kMaxId);
    const auto pins = fields.textOrEmpty(readersKey("pins"), kMaxReaderPins);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QStringList names = pins->split(u',', Qt::SkipEmptyParts);
    return setBookReaders(context.store, *bookId, names)
               ? ApiReply::ok()
               : ApiReply::failure(readersKey(replycode::kServerError));
}

} // namespace

void registerBookReadersApi(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS book_readers ("
                                     " book_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
                                     " position INTEGER NOT NULL,"
                                     " PRIMARY KEY (book_id, user_id))"));
    registry.addSeed(seedBookReaders);
    registry.addFunction({}, QStringLiteral("getBookRecentlyUserInfos"), recentBookReaders);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/catalogue/readers"),
                         setBookReadersHook);
}

} // namespace storeserver
