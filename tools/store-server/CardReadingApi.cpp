// Card reading on the card service: the books a reader added to card reading, 30 a page and
// searchable by title or author ("myNewCardReadBook" for a signed-in reader,
// "deviceReadBookList" for the device's visitor, "tobServiceReadInfo" for a reader of a team
// reading service), and adding a book to them ("addNewReadInfo", "addDeviceReadInfo",
// "addTobServiceReadInfo"). An add answers 80 for a book the catalogue lacks or withdrew, 14
// for one outside the card catalogue, 10 without a card that gives rights, 0 for a book
// already on the list, and 11 with the card that now covers a newly added book ("cardNO",
// "cardEndTime", "expire" 1). Rights come from the requester's own cards; nothing in a request
// names whose list or card it is. Test hooks put books in or out of the card catalogue, serve
// a reader by a team service and fill a list.

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/CardReading.h"
#include "tools/store-server/Sessions.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace storeserver {

namespace cardreadingapi {

constexpr char kCardService[] = "card";
constexpr int kMaxSearchText = 100;
constexpr int kMaxName = 64;
constexpr qint64 kMaxDays = 3650;
constexpr qint64 kMaxFill = 500;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;
constexpr int kEpubFormat = 2;
constexpr char kEndOfDay[] = " 23:59:59";
constexpr char kTeamServicePrefix[] = "TEAM-";
constexpr char kFilledCard[] = "FILLED";
// Reply codes of the adds.
constexpr char kCardCovers[] = "11";
constexpr char kNoRights[] = "10";
constexpr char kNotCardBook[] = "14";
constexpr char kUnavailable[] = "80";
constexpr char kNoRightsMessage[] = "您还没有可用的Zest卡";
constexpr char kNotCardBookMessage[] = "该书暂不支持Zest卡阅读";
constexpr char kUnavailableMessage[] = "该图书不存在或者已下柜!";

using Owner = CardReading::Owner;

QString name(const char* text) {
    return QString::fromLatin1(text);
}

// The catalogue row of a book still on sale, or nothing.
std::optional<QVariantMap> onSaleBook(Store& store, qint64 bookId) {
    const auto rows = store.query(
        QStringLiteral("SELECT books.*, COALESCE(book_details.withdrawn, 0) AS withdrawn"
                       " FROM books LEFT JOIN book_details ON book_details.book_id = books.id"
                       " WHERE books.id = ? AND books.origin != ?"),
        {bookId, name(StoreBooks::kOriginPrinted)});
    if (!rows || rows->empty() || rows->front().value(QStringLiteral("withdrawn")).toLongLong()) {
        return std::nullopt;
    }
    return rows->front();
}

// A book of a list: "itemId", "ebookName", "author", "imgUrl", "largeSizeImgUrl", "size" (MB),
// "format" (2 EPUB), "pass" (on sale), "supportCardRead".
QVariantMap listEntry(const ApiRequest& request, ServerContext& context, const QVariantMap& row) {
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    const QString epub = row.value(QStringLiteral("epub_file")).toString();
    const double size =
        epub.isEmpty()
            ? 0
            : QFile(QDir(context.folders.epubs()).filePath(epub)).size() / kBytesPerMegabyte;
    return {
        {name("itemId"), id},
        {name("ebookName"), row.value(QStringLiteral("title"))},
        {name("author"), row.value(QStringLiteral("author"))},
        {name("imgUrl"), StoreBooks::coverAddress(request, id)},
        {name("largeSizeImgUrl"), StoreBooks::coverAddress(request, id)},
        {name("size"), size},
        {name("format"), kEpubFormat},
        {name("pass"), row.value(QStringLiteral("withdrawn")).toLongLong() == 0},
        {name("supportCardRead"), row.value(QStringLiteral("in_catalogue")).toLongLong() != 0},
    };
}

// "%text%" for LIKE with its wildcards taken literally.
QString likePattern(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The owner's list, newest first: "resultList" of the page and "totalPage". "currentPage"
// and "pageSize" (1-100) are required; "bookNameOrAuthor" narrows it to books whose title or
// author holds the text.
ApiReply readList(const ApiRequest& request, ServerContext& context, Owner owner) {
    if (owner != Owner::Device && !request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto page = fields.integer(name("currentPage"), 1, StoreBooks::kMaxPage);
    const auto pageSize = fields.integer(name("pageSize"), 1, StoreBooks::kMaxPageSize);
    const auto search = fields.textOrEmpty(name("bookNameOrAuthor"), kMaxSearchText, false);
    const QString ownerKey = CardReading::ownerKey(request, owner);
    if (!fields.ok() || ownerKey.isEmpty()) {
        return ApiReply::parameterError();
    }
    const QString from =
        QStringLiteral(" FROM card_reads JOIN books ON books.id = card_reads.book_id"
                       " LEFT JOIN book_details ON book_details.book_id = books.id"
                       " WHERE card_reads.owner_kind = ? AND card_reads.owner = ?"
                       " AND (books.title LIKE ? ESCAPE '\\' OR books.author LIKE ? ESCAPE '\\')");
    const QString pattern = likePattern(search.value_or(QString()));
    const QVariantList args{CardReading::kindText(owner), ownerKey, pattern, pattern};
    const qint64 total = context.store.integer(QStringLiteral("SELECT COUNT(*)") + from, args, -1);
    const auto rows = context.store.query(
        QStringLiteral("SELECT books.*, COALESCE(book_details.withdrawn, 0) AS withdrawn,"
                       " (SELECT COUNT(*) FROM card_catalogue"
                       "  WHERE card_catalogue.book_id = books.id) AS in_catalogue") +
            from + QStringLiteral(" ORDER BY card_reads.id DESC LIMIT ? OFFSET ?"),
        args + QVariantList{*pageSize, (*page - 1) * *pageSize});
    if (total < 0 || !rows) {
        return ApiReply::failure(name(replycode::kServerError));
    }
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        books.append(listEntry(request, context, row));
    }
    return ApiReply::ok(
        {{name("resultList"), books}, {name("totalPage"), (total + *pageSize - 1) / *pageSize}});
}

ApiReply addBook(const ApiRequest& request, ServerContext& context, Owner owner) {
    if (owner != Owner::Device && !request.user) {
        return ApiReply::needLogin();
    }
    BodyFields fields(request.body);
    const auto bookId = fields.integer(name("ebook_id"), 1, StoreBooks::kMaxId);
    const QString ownerKey = CardReading::ownerKey(request, owner);
    if (!fields.ok() || ownerKey.isEmpty()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    if (!onSaleBook(store, *bookId)) {
        return ApiReply::failure(name(kUnavailable), QString::fromUtf8(kUnavailableMessage));
    }
    if (!CardReading::inCatalogue(store, *bookId)) {
        return ApiReply::failure(name(kNotCardBook), QString::fromUtf8(kNotCardBookMessage));
    }
    const auto card = CardReading::validCard(store, request, owner);
    if (!card) {
        return ApiReply::failure(name(kNoRights), QString::fromUtf8(kNoRightsMessage));
    }
    if (CardReading::added(store, owner, ownerKey, *bookId)) {
        return ApiReply::ok();
    }
    const bool stored =
        store
            .run(QStringLiteral("INSERT INTO card_reads (owner_kind, owner, book_id, card_no)"
                                " VALUES (?, ?, ?, ?)"),
                 {CardReading::kindText(owner), ownerKey, *bookId, card->cardNo})
            .has_value() &&
        CardReading::countBook(store, *card);
    if (!stored) {
        return ApiReply::failure(name(replycode::kServerError));
    }
    ApiReply reply = ApiReply::ok({{name("cardNO"), card->cardNo},
                                   {name("cardEndTime"), QString(card->endDate + name(kEndOfDay))},
                                   {name("expire"), 1}});
    reply.code = name(kCardCovers);
    return reply;
}

// POST /__test/card-reading/catalogue with "book_id" and "in" (0 or 1).
ApiReply catalogueHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto bookId = fields.integer(name("book_id"), 1, StoreBooks::kMaxId);
    const auto in = fields.integer(name("in"), 0, 1);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString sql = *in ? QStringLiteral("INSERT OR IGNORE INTO card_catalogue VALUES (?)")
                            : QStringLiteral("DELETE FROM card_catalogue WHERE book_id = ?");
    return context.store.run(sql, {*bookId}) ? ApiReply::ok()
                                             : ApiReply::failure(name(replycode::kServerError));
}

// POST /__test/card-reading/team with "user_name" and "days" (the service ends that many days
// from the account area's today; negative: it has ended).
ApiReply teamHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(name("user_name"), kMaxName);
    const auto days = fields.integer(name("days"), -kMaxDays, kMaxDays);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const QString end =
        AccountClock::today(context.store).addDays(*days).toString(QStringLiteral("yyyy-MM-dd"));
    return context.store.run(QStringLiteral("INSERT OR REPLACE INTO team_readers"
                                            " (user_pin, service_no, end_date) VALUES (?, ?, ?)"),
                             {*user, QString(name(kTeamServicePrefix) + *user), end})
               ? ApiReply::ok()
               : ApiReply::failure(name(replycode::kServerError));
}

// POST /__test/card-reading/reads with "user_name", "device_id" or "team_user" (one of them),
// "book_id" and optional "count" (1-500, default 1): the books from that id on are on that
// list (and in the card catalogue), the later ids newer.
ApiReply readsHook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto user = fields.text(name("user_name"), kMaxName, false);
    const auto device = fields.text(name("device_id"), kMaxName, false);
    const auto team = fields.text(name("team_user"), kMaxName, false);
    const auto bookId = fields.integer(name("book_id"), 1, StoreBooks::kMaxId);
    const auto count = fields.integer(name("count"), 1, kMaxFill, false);
    if (!fields.ok() ||
        int(user.has_value()) + int(device.has_value()) + int(team.has_value()) != 1) {
        return ApiReply::parameterError();
    }
    const Owner owner = user ? Owner::User : device ? Owner::Device : Owner::Team;
    const QString ownerKey = user ? *user : device ? *device : *team;
    for (qint64 id = *bookId; id < *bookId + count.value_or(1); ++id) {
        if (!context.store.run(QStringLiteral("INSERT OR IGNORE INTO card_catalogue VALUES (?)"),
                               {id}) ||
            !context.store.run(QStringLiteral("INSERT OR IGNORE INTO card_reads"
                                              " (owner_kind, owner, book_id, card_no)"
                                              " VALUES (?, ?, ?, ?)"),
                               {CardReading::kindText(owner), ownerKey, id, name(kFilledCard)})) {
            return ApiReply::failure(name(replycode::kServerError));
        }
    }
    return ApiReply::ok();
}

// First start: every priced e-book of the seeded catalogue is in the card catalogue (the free
// ones are not), and the seeded reader "phoneuser" reads through a team service for a year.
bool seedCardCatalogue(ServerContext& context) {
    Store& store = context.store;
    return store
               .run(QStringLiteral("INSERT OR IGNORE INTO card_catalogue (book_id)"
                                   " SELECT id FROM books WHERE price > 0 AND origin != ?"),
                    {name(StoreBooks::kOriginPrinted)})
               .has_value() &&
           store
               .run(QStringLiteral("INSERT OR IGNORE INTO team_readers"
                                   " (user_pin, service_no, end_date) VALUES (?, ?, ?)"),
                    {QStringLiteral("phoneuser"),
                     QString(name(kTeamServicePrefix) + QStringLiteral("phoneuser")),
                     AccountClock::today(store).addYears(1).toString(QStringLiteral("yyyy-MM-dd"))})
               .has_value();
}

} // namespace cardreadingapi

void registerCardReadingApi(ApiRegistry& registry) {
    using namespace cardreadingapi;
    CardReading::registerTables(registry);
    registry.addSeed(seedCardCatalogue);
    const QString card = name(kCardService);
    const struct {
        const char* list;
        const char* add;
        Owner owner;
    } kinds[] = {
        {"myNewCardReadBook", "addNewReadInfo", Owner::User},
        {"deviceReadBookList", "addDeviceReadInfo", Owner::Device},
        {"tobServiceReadInfo", "addTobServiceReadInfo", Owner::Team},
    };
    for (const auto& kind : kinds) {
        const Owner owner = kind.owner;
        registry.addFunction(card, name(kind.list),
                             [owner](const ApiRequest& request, ServerContext& context) {
                                 return readList(request, context, owner);
                             });
        registry.addFunction(card, name(kind.add),
                             [owner](const ApiRequest& request, ServerContext& context) {
                                 return addBook(request, context, owner);
                             });
    }
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/card-reading/catalogue"),
                         catalogueHook);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/card-reading/team"), teamHook);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/card-reading/reads"), readsHook);
}

} // namespace storeserver
