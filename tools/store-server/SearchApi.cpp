// The store's search: books by a text of their title, author, publisher or ISBN, e-books or
// printed books a page at a time ("searchBookV2"), the hot words of the store and of the
// community ("keywordByRand"), and the logs of what readers search for and which book they
// open from the results ("addSearchKeyLog", "addSearchBookLog"). Test hooks set the hot
// words and read the logs.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/BookSearchIndex.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include "platform/core/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringConverter>
#include <QtCore/QStringList>

#include <algorithm>

namespace storeserver {

namespace {

// A search text or a logged keyword holds 1 to 200 characters.
constexpr qsizetype kMaxKeyword = 200;
// A keyword sent percent-encoded takes up to 12 bytes a character ("%F0%9F%98%80" per four
// bytes of a character outside the basic plane, two UTF-16 units).
constexpr int kMaxEncodedKeyword = 12 * kMaxKeyword;
constexpr int kMaxText = 200;
constexpr int kMaxType = 32;
constexpr qint64 kMaxKind = 100;
constexpr qint64 kMaxHotWords = 50;
constexpr int kMaxHotWordList = 20'000;
constexpr qint64 kMaxLogs = 10'000;
constexpr char kCommunityType[] = "communityHotword";
constexpr char kStoreKind[] = "store";
constexpr char kKeywordLog[] = "keyword";
constexpr char kBookLog[] = "book";
// The search kinds a log names: the store's search and the community's.
constexpr qint64 kFirstSearchKind = 1;
constexpr qint64 kLastSearchKind = 2;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// A search text of 1 to 200 characters (code points), or nothing.
std::optional<QString> keywordOf(BodyFields& fields, const QString& name) {
    const auto text = fields.text(name, 2 * kMaxKeyword);
    if (text && text->toUcs4().size() > kMaxKeyword) {
        return std::nullopt;
    }
    return text;
}

// "searchBookV2" ("keyword", "pageSize", "currentPage", optional "searchPaperBook" ("0", "1"
// or a number), "bookType", "sortType"): the e-books, or the printed books, holding the
// keyword, by id: "bookList", "totalCount", "totalPage". The query's time goes out in a
// "Server-Timing" header and in the request log ("queryMs").
ApiReply searchBook(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto keyword = keywordOf(fields, key("keyword"));
    const auto pageSize = fields.integer(key("pageSize"), 1, StoreBooks::kMaxPageSize);
    const auto page = fields.integer(key("currentPage"), 1, StoreBooks::kMaxPage);
    fields.integer(key("bookType"), 0, kMaxKind, false);
    const auto paper = fields.integer(key("searchPaperBook"), 0, 1, false);
    fields.text(key("sortType"), kMaxText, false);
    if (!fields.ok() || !keyword) {
        return ApiReply::parameterError();
    }
    const bool printed = paper.value_or(0) == 1;
    QElapsedTimer timer;
    timer.start();
    const auto found = BookSearchIndex::search(context.store, *keyword,
                                               printed ? BookSearchIndex::Kind::Printed
                                                       : BookSearchIndex::Kind::EBook,
                                               (*page - 1) * *pageSize, *pageSize);
    const double queryMs = double(timer.nsecsElapsed()) / 1e6;
    if (!found) {
        return serverError();
    }
    QVariantList books;
    for (const QVariantMap& row : found->rows) {
        books.append(StoreBooks::entry(request, context.store, row, printed));
    }
    ApiReply reply = ApiReply::ok({{key("bookList"), books},
                                   {key("totalCount"), found->total},
                                   {key("totalPage"), (found->total + *pageSize - 1) / *pageSize}});
    reply.headers.append(
        {"Server-Timing", QByteArray("search;dur=") + QByteArray::number(queryMs, 'f', 3)});
    reply.logDetails.insert(key("queryMs"), queryMs);
    return reply;
}

// The seeded hot words: the store's name books of the catalogue, the community's topics.
QStringList seededHotWords(bool community) {
    static const QStringList store =
        QStringLiteral("红楼梦 西游记 三国演义 水浒传 论语 唐诗三百首 鲁迅 李白 史记 苏轼 诗经 "
                       "Sherlock")
            .split(QLatin1Char(' '));
    static const QStringList topics =
        QStringLiteral("读书笔记 书评 红楼梦 唐诗 鲁迅 李白 阅读打卡 好书推荐")
            .split(QLatin1Char(' '));
    return community ? topics : store;
}

QString hotWordKind(bool community) {
    return community ? key(kCommunityType) : key(kStoreKind);
}

// The list a test set for the kind, else the seeded one.
std::optional<QStringList> hotWords(Store& store, bool community) {
    const auto rows = store.query(QStringLiteral("SELECT words FROM hot_word_lists WHERE kind = ?"),
                                  {hotWordKind(community)});
    if (!rows) {
        return std::nullopt;
    }
    if (rows->empty()) {
        return seededHotWords(community);
    }
    const auto words =
        platform::Json::parseArray(rows->front().value(QStringLiteral("words")).toByteArray());
    if (!words.ok()) {
        return std::nullopt;
    }
    return QVariant(words.value).toStringList();
}

// "keywordByRand" ("total", optional "type" ("communityHotword": the community's words) and
// "clientPlatform"): "keywords", "total" of the kind's words drawn at random (a list of no
// more than "total" words comes whole, in its order), "currentPage" and "totalPage" 1.
ApiReply keywordByRand(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto total = fields.integer(key("total"), 1, kMaxHotWords);
    const auto type = fields.text(key("type"), kMaxType, false);
    fields.integer(key("clientPlatform"), 0, kMaxKind, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    auto words = hotWords(context.store, type == key(kCommunityType));
    if (!words) {
        return serverError();
    }
    if (words->size() > *total) {
        std::shuffle(words->begin(), words->end(), *QRandomGenerator::global());
        *words = words->mid(0, qsizetype(*total));
    }
    return ApiReply::ok(
        {{key("keywords"), *words}, {key("currentPage"), 1}, {key("totalPage"), 1}});
}

// A keyword as the logs send it: percent-encoded UTF-8, every byte outside printable ASCII
// escaped. Nothing for another text or one that does not decode to 1–200 characters.
std::optional<QString> decodedKeyword(const QString& sent) {
    const auto hex = [](QChar c) {
        return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
    };
    for (qsizetype at = 0; at < sent.size(); ++at) {
        const QChar c = sent.at(at);
        if (c.unicode() <= u' ' || c.unicode() > u'~') {
            return std::nullopt;
        }
        if (c == u'%' &&
            (at + 2 >= sent.size() || !hex(sent.at(at + 1)) || !hex(sent.at(at + 2)))) {
            return std::nullopt;
        }
    }
    QStringDecoder toUtf16(QStringDecoder::Utf8);
    const QString keyword = toUtf16(QByteArray::fromPercentEncoding(sent.toLatin1()));
    if (toUtf16.hasError() || keyword.isEmpty() || keyword.toUcs4().size() > kMaxKeyword) {
        return std::nullopt;
    }
    return keyword;
}

// "addSearchKeyLog" ("keyWord", "type") and "addSearchBookLog" (with "bookId"): the log kept
// with the reader or the device; nothing is kept from a request that does not read.
Handler searchLog(const char* kind) {
    return [kind](const ApiRequest& request, ServerContext& context) {
        const bool bookLog = key(kind) == key(kBookLog);
        BodyFields fields(request.body);
        const auto sent = fields.text(key("keyWord"), kMaxEncodedKeyword);
        const auto type = fields.integer(key("type"), kFirstSearchKind, kLastSearchKind);
        const auto bookId =
            bookLog ? fields.integer(key("bookId"), 1, StoreBooks::kMaxId) : std::nullopt;
        const auto keyword = sent ? decodedKeyword(*sent) : std::nullopt;
        if (!fields.ok() || !keyword) {
            return ApiReply::parameterError();
        }
        const bool kept =
            context.store
                .run(QStringLiteral(
                         "INSERT INTO search_logs (kind, keyword, sent, book_id, type,"
                         " user_pin, device_id, logged_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {key(kind), *keyword, *sent, bookId ? QVariant(*bookId) : QVariant(), *type,
                      request.user ? request.user->pin : QString(),
                      request.device.value(QStringLiteral("uuid")).toString(),
                      QDateTime::currentMSecsSinceEpoch()})
                .has_value();
        return kept ? ApiReply::ok() : serverError();
    };
}

// POST /__test/hot-words with "type" ("store" or "communityHotword") and "words" (a JSON array
// of texts; may be empty): what "keywordByRand" draws from for that kind from now on; DELETE
// with "type": the seeded words again.
ApiReply setHotWords(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto type = fields.text(key("type"), kMaxType);
    const auto words = fields.text(key("words"), kMaxHotWordList);
    const bool known = type == key(kStoreKind) || type == key(kCommunityType);
    if (!fields.ok() || !known) {
        return ApiReply::parameterError();
    }
    const auto list = platform::Json::parseArray(words->toUtf8());
    if (!list.ok() || !std::all_of(list.value.begin(), list.value.end(), [](const QVariant& word) {
            return word.typeId() == QMetaType::QString;
        })) {
        return ApiReply::parameterError();
    }
    return context.store
                   .run(QStringLiteral("INSERT OR REPLACE INTO hot_word_lists (kind, words)"
                                       " VALUES (?, ?)"),
                        {*type, *words})
                   .has_value()
               ? ApiReply::ok()
               : serverError();
}

ApiReply clearHotWords(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto type = fields.text(key("type"), kMaxType);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    return context.store.run(QStringLiteral("DELETE FROM hot_word_lists WHERE kind = ?"), {*type})
                   .has_value()
               ? ApiReply::ok()
               : serverError();
}

// GET /__test/search-logs: "logs", oldest first, each "kind" ("keyword", "book"), "keyword"
// (decoded), "sent" (as it came), "bookId" (book logs), "type", "user" and "device"; DELETE
// forgets them.
ApiReply readSearchLogs(const ApiRequest&, ServerContext& context) {
    const auto rows = context.store.query(
        QStringLiteral("SELECT * FROM search_logs ORDER BY id LIMIT ?"), {kMaxLogs});
    if (!rows) {
        return serverError();
    }
    QVariantList logs;
    for (const QVariantMap& row : *rows) {
        QVariantMap log{{key("kind"), row.value(QStringLiteral("kind"))},
                        {key("keyword"), row.value(QStringLiteral("keyword"))},
                        {key("sent"), row.value(QStringLiteral("sent"))},
                        {key("type"), row.value(QStringLiteral("type"))},
                        {key("user"), row.value(QStringLiteral("user_pin"))},
                        {key("device"), row.value(QStringLiteral("device_id"))}};
        if (!row.value(QStringLiteral("book_id")).isNull()) {
            log.insert(key("bookId"), row.value(QStringLiteral("book_id")));
        }
        logs.append(log);
    }
    return ApiReply::ok({{key("logs"), logs}});
}

ApiReply clearSearchLogs(const ApiRequest&, ServerContext& context) {
    return context.store.exec(QStringLiteral("DELETE FROM search_logs")) ? ApiReply::ok()
                                                                         : serverError();
}

} // namespace

void registerSearchApi(ApiRegistry& registry) {
    BookSearchIndex::registerIndex(registry);
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS hot_word_lists ("
                                     " kind TEXT PRIMARY KEY, words TEXT NOT NULL)"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS search_logs ("
                                     " id INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
                                     " keyword TEXT NOT NULL, sent TEXT NOT NULL, book_id INTEGER,"
                                     " type INTEGER NOT NULL, user_pin TEXT NOT NULL,"
                                     " device_id TEXT NOT NULL, logged_at INTEGER NOT NULL)"));
    registry.addFunction({}, QStringLiteral("searchBookV2"), searchBook);
    registry.addFunction({}, QStringLiteral("keywordByRand"), keywordByRand);
    registry.addFunction({}, QStringLiteral("addSearchKeyLog"), searchLog(kKeywordLog));
    registry.addFunction({}, QStringLiteral("addSearchBookLog"), searchLog(kBookLog));
    const QString post = QStringLiteral("POST");
    const QString remove = QStringLiteral("DELETE");
    registry.addTestHook(post, QStringLiteral("/hot-words"), setHotWords);
    registry.addTestHook(remove, QStringLiteral("/hot-words"), clearHotWords);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/search-logs"), readSearchLogs);
    registry.addTestHook(remove, QStringLiteral("/search-logs"), clearSearchLogs);
}

} // namespace storeserver
