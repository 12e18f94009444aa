// The team figures of the organisations for the team reading-experience page: on the card
// service "tobCompanyInfoAndBookCount" (logo, short name, days since joining, members, books
// read) and "tobBookScale" (the share of each category and the library's size); on the general
// gateway "getColumnBookList" (the organisation's recommended column with who reads what).
// Every organisation's figures are seeded on the first start and changed only by the test
// hooks; the organisation comes only from the signed-in session. The catalogue also gains the
// sample book the page's cover row shows, under its fixed id.

#include "tools/store-server/AccountClock.h"
#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/EnterpriseOrgs.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

#include "platform/core/Json.h"

#include <vector>

namespace storeserver {

// Named, so that the file joins a unity batch beside the other enterprise areas.
namespace enterpriseteamapi {

constexpr char kCardService[] = "card";
constexpr char kLogoPrefix[] = "/enterprise/logo/";
constexpr char kDateFormat[] = "yyyy-MM-dd";
constexpr char kCreatedFormat[] = "yyyy-MM-dd HH:mm:ss";
// This and the limits below bound what the test hooks accept. The seeds are written without
// passing through them.
constexpr qint64 kMaxId = 999999999;
constexpr qint64 kMaxCount = 100'000'000;
constexpr qint64 kMaxDays = 36500;
constexpr int kMaxText = 64;
// Compared with QString::size(), so it counts UTF-16 units and not bytes of UTF-8.
constexpr int kMaxJson = 16 * 1024;
constexpr qint64 kMaxCategories = 20;
constexpr qint64 kMaxColumnBooks = 50;

// The sample book of the page's cover row.
constexpr qint64 kSampleBookId = 30221713;
constexpr char kSampleTitle[] = "移动社交电商：电子商务的下一个风口";
constexpr char kSampleAuthor[] = "林远舟　著";
constexpr char kSampleCategory[] = "经济管理";
constexpr char kSampleColor[] = "#1f6f8b";
// Written both as the book's source_name and as its seed_key in store_books.
constexpr char kSampleSeedKey[] = "team-sample";
constexpr char kSampleOrigin[] = "store";
// 1990 is 19.90 yuan, half of the original price below, which is in fen too.
constexpr qint64 kSamplePrice = 1990; // fen
constexpr qint64 kSampleOriginalPrice = 3980;
// The summary is HTML, while the excerpt below is plain text that marks each chapter title with "#
// ".
constexpr char kSampleSummary[] =
    "<p><b>《移动社交电商》</"
    "b>&nbsp;从朋友圈里的一次分享到社群里的一次拼单，社交关系正在改变人们买东西的方式。"
    "本书讲移动社交电商怎样起步、怎样留住顾客、怎样把口碑变成生意。</p>";
constexpr char kSampleExcerpt[] =
    "# 第一章　从分享开始\n\n一件好东西被朋友推荐过来，比一则广告更容易让人停下来看一眼。"
    "社交电商的起点，就是这一眼。\n\n# 第二章　社群与信任\n\n"
    "人们愿意在熟悉的圈子里买东西，因为信任已经先一步建立起来了。\n";

// For ASCII names only. Latin-1 makes one character of each byte, so a Chinese character of three
// UTF-8 bytes would come out as three wrong ones; such text goes through utf8 below.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// ---- Seeds ----

struct Category {
    const char* name;
    // Out of 100, unlike the shares in columnBookList, which run from 0 to 1. The first
    // organisation's entries add up as 34.6 + 25.4 + 22 + 18 = 100.
    double percent;
};

struct ColumnBook {
    int catalogueIndex; // place in the catalogue's e-books by id
    // Text in kCreatedFormat, stored and sent as it stands.
    const char* created;
    // Both figures count members, and columnBookList divides them by the organisation's person
    // count.
    qint64 reading;
    qint64 readed;
};

struct TeamSeed {
    qint64 companyId;
    // Turned into a fixed date when the figures are seeded, so the days shown go on growing: 365
    // on the day of the first start, 366 on the next.
    qint64 joinedDaysAgo;
    qint64 personCount;
    qint64 bookCount;
    const char* bookCountDesc;
    qint64 totalBooks;
    std::vector<Category> categories;
    const char* columnName;
    std::vector<ColumnBook> column;
};

// Built once, on the first call, and handed out by reference. The catalogue places run from 0 to 7
// without repeats across the three organisations, so with at least eight e-books no two column
// entries share a book.
const std::vector<TeamSeed>& teamSeeds() {
    static const std::vector<TeamSeed> seeds{
        {EnterpriseOrgs::kStarCompanyId,
         365,
         12,
         1288,
         "人均读书107本，超过了86%的团队",
         326,
         {{"文学", 34.6}, {"经济管理", 25.4}, {"科技", 22}, {"历史", 18}},
         "星河推荐书单",
         {{0, "2016-05-03 14:20:00", 9, 3},
          {1, "2016-05-10 09:30:00", 6, 5},
          {2, "2016-06-01 18:05:00", 4, 1},
          {3, "2016-06-12 08:00:00", 2, 0}}},
        {EnterpriseOrgs::kPineCompanyId,
         730,
         36,
         2950,
         "人均读书82本，超过了64%的团队",
         512,
         {{"出版", 60}, {"历史", 40}},
         "青松好书推荐",
         {{4, "2017-03-08 10:00:00", 20, 12},
          {5, "2017-04-01 16:45:00", 14, 9},
          {6, "2017-04-23 12:00:00", 7, 2}}},
        {EnterpriseOrgs::kHarborCompanyId,
         1200,
         8,
         140,
         "人均读书17本",
         60,
         {{"物流", 100}},
         "旧港书架",
         {{7, "2015-11-11 11:11:00", 3, 1}}},
    };
    return seeds;
}

bool seedFigures(Store& store, const TeamSeed& seed, const QVariantList& ebooks) {
    const QDate joined = AccountClock::today(store).addDays(-seed.joinedDaysAgo);
    if (!store.run(QStringLiteral("INSERT INTO enterprise_team_figures (company_id, joined_on,"
                                  " person_count, book_count, book_count_desc, total_books)"
                                  " VALUES (?, ?, ?, ?, ?, ?)"),
                   {seed.companyId, joined.toString(key(kDateFormat)), seed.personCount,
                    seed.bookCount, utf8(seed.bookCountDesc), seed.totalBooks})) {
        return false;
    }
    // The position keeps the list's order, since bookScale sorts by it. It is also part of the
    // primary key, so it must differ within one organisation.
    int position = 0;
    for (const Category& category : seed.categories) {
        if (!store.run(QStringLiteral("INSERT INTO enterprise_book_scale (company_id, position,"
                                      " name, percent) VALUES (?, ?, ?, ?)"),
                       {seed.companyId, position++, utf8(category.name), category.percent})) {
            return false;
        }
    }
    if (!store.run(QStringLiteral("INSERT INTO enterprise_columns (company_id, column_name)"
                                  " VALUES (?, ?)"),
                   {seed.companyId, utf8(seed.columnName)})) {
        return false;
    }
    // The column books have their own table and key, so their positions start from 0 again.
    position = 0;
    for (const ColumnBook& book : seed.column) {
        // Without e-books the column stays empty. Going on would take a remainder by zero below.
        if (ebooks.isEmpty()) {
            break;
        }
        // The remainder wraps the place round a small catalogue: with five e-books, place 7
        // becomes 7 % 5 = 2, the third book. With three, places 0 and 3 both give the first book;
        // the table allows that because its key is the position and not the book.
        const qint64 bookId = ebooks.at(book.catalogueIndex % ebooks.size()).toLongLong();
        if (!store.run(QStringLiteral("INSERT INTO enterprise_column_books (company_id, position,"
                                      " book_id, created, reading, readed)"
                                      " VALUES (?, ?, ?, ?, ?, ?)"),
                       {seed.companyId, position++, bookId, key(book.created), book.reading,
                        book.readed})) {
            return false;
        }
    }
    return true;
}

// Runs at every start, after the store's books are in: an organisation that has its figures
// keeps them.
bool seedTeams(ServerContext& context) {
    Store& store = context.store;
    // Sorting by id gives the catalogue places a fixed meaning. A book whose origin is NULL is
    // left out along with the printed ones, because != is not true for NULL in SQL.
    const auto rows =
        store.query(QStringLiteral("SELECT id FROM books WHERE origin != ? ORDER BY id"),
                    {key(StoreBooks::kOriginPrinted)});
    if (!rows) {
        return false;
    }
    QVariantList ebooks;
    for (const QVariantMap& row : *rows) {
        ebooks.append(row.value(QStringLiteral("id")));
    }
    for (const TeamSeed& seed : teamSeeds()) {
        // An organisation that is not in enterprise_orgs is skipped without failing the start, as
        // the figures refer to its row there.
        const bool known =
            store.integer(QStringLiteral("SELECT COUNT(*) FROM enterprise_orgs WHERE id = ?"),
                          {seed.companyId}) == 1;
        // The figures row stands for the whole seed. While it is there, neither the scale nor the
        // column is filled again, even if a test hook has emptied them.
        const bool seeded =
            store.integer(QStringLiteral("SELECT COUNT(*) FROM enterprise_team_figures"
                                         " WHERE company_id = ?"),
                          {seed.companyId}) > 0;
        if (known && !seeded && !seedFigures(store, seed, ebooks)) {
            return false;
        }
    }
    return true;
}

// The sample book under its fixed id, with a cover drawn on first use and a short text. Runs
// after the store's seed, so that the store's own books keep the ids they had.
bool seedSampleBook(ServerContext& context) {
    Store& store = context.store;
    // Only the id decides: once a book has it, later starts write nothing, so changes made to that
    // row are kept.
    if (StoreBooks::bookRow(store, kSampleBookId)) {
        return true;
    }
    // The category may be there already, in which case there is nothing to add. The result is not
    // tested here because the lookup that follows settles the matter.
    store.run(QStringLiteral("INSERT OR IGNORE INTO categories (name) VALUES (?)"),
              {utf8(kSampleCategory)});
    const qint64 category = store.integer(
        QStringLiteral("SELECT id FROM categories WHERE name = ?"), {utf8(kSampleCategory)});
    // The chain stops at the first failure: no book without a category id above 0, and no
    // store_books row without the book it belongs to.
    return category > 0 &&
           store.run(QStringLiteral("INSERT INTO books (id, title, author, language, category_id,"
                                    " price, original_price, summary, origin, source_name)"
                                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {kSampleBookId, utf8(kSampleTitle), utf8(kSampleAuthor), QStringLiteral("zh"),
                      category, kSamplePrice, kSampleOriginalPrice, utf8(kSampleSummary),
                      key(kSampleOrigin), key(kSampleSeedKey)}) &&
           store.run(QStringLiteral("INSERT OR REPLACE INTO store_books (book_id, seed_key,"
                                    " color, excerpt, sales) VALUES (?, ?, ?, ?, 0)"),
                     {kSampleBookId, key(kSampleSeedKey), key(kSampleColor), utf8(kSampleExcerpt)});
}

// ---- Replies ----

// "tobCompanyInfoAndBookCount" (card service): "info" with the organisation's "logo",
// "shortName", "days" since it joined, "personCount", "bookCount" and "bookCountDesc".
ApiReply companyInfoAndBookCount(const ApiRequest& request, ServerContext& context) {
    const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
    // The refusal is a complete reply with its own code, so it goes back unchanged, and nothing is
    // read for a caller without a team.
    if (team.refusal) {
        return *team.refusal;
    }
    Store& store = context.store;
    // The LEFT JOINs keep the organisation's row when it has no logo or no figures; the columns
    // are then NULL and turn into a missing logo, 0 days and zero counts below. With inner joins
    // such an organisation would give no row and end in a server error.
    const auto rows = store.query(
        QStringLiteral("SELECT o.short_name, l.token, f.joined_on, f.person_count, f.book_count,"
                       " f.book_count_desc FROM enterprise_orgs o"
                       " LEFT JOIN enterprise_logos l ON l.company_id = o.id"
                       " LEFT JOIN enterprise_team_figures f ON f.company_id = o.id"
                       " WHERE o.id = ?"),
        {team.membership.companyId});
    if (!rows || rows->empty()) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const QVariantMap& row = rows->front();
    const QDate joined =
        QDate::fromString(row.value(QStringLiteral("joined_on")).toString(), key(kDateFormat));
    // Joined on 1 May and asked on 11 May gives 10. A joining date later than today is held at 0,
    // and so is one that is absent or does not parse.
    const qint64 days =
        joined.isValid() ? std::max<qint64>(0, joined.daysTo(AccountClock::today(store))) : 0;
    const QString token = row.value(QStringLiteral("token")).toString();
    QVariantMap info;
    // Without a token there is no picture to point at, so the field is left out. The QString
    // around the sum makes it a plain string for the map even where Qt's string builder lets +
    // return an expression type.
    if (!token.isEmpty()) {
        info.insert(key("logo"),
                    QString(request.origin() + key(kLogoPrefix) + token + "-square.png"));
    }
    info.insert(key("shortName"), row.value(QStringLiteral("short_name")));
    info.insert(key("days"), days);
    info.insert(key("personCount"), row.value(QStringLiteral("person_count")).toLongLong());
    info.insert(key("bookCount"), row.value(QStringLiteral("book_count")).toLongLong());
    info.insert(key("bookCountDesc"), row.value(QStringLiteral("book_count_desc")).toString());
    return ApiReply::ok({{key("info"), info}});
}

// "tobBookScale" (card service): "scaleList" of {"secondCatidName", "percent"} in the
// organisation's order and "totalBook".
ApiReply bookScale(const ApiRequest& request, ServerContext& context) {
    const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
    if (team.refusal) {
        return *team.refusal;
    }
    Store& store = context.store;
    const qint64 companyId = team.membership.companyId;
    const auto rows = store.query(QStringLiteral("SELECT name, percent FROM enterprise_book_scale"
                                                 " WHERE company_id = ? ORDER BY position"),
                                  {companyId});
    // Only a failed query is an error. An organisation without categories gets an empty scaleList.
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList scale;
    for (const QVariantMap& row : *rows) {
        // The rows come sorted by position, so appending them keeps the organisation's order.
        scale.append(
            QVariantMap{{key("secondCatidName"), row.value(QStringLiteral("name"))},
                        {key("percent"), row.value(QStringLiteral("percent")).toDouble()}});
    }
    // The size is stored with the figures and cannot be worked out from the scale, whose entries
    // are shares without counts.
    const qint64 total = store.integer(
        QStringLiteral("SELECT total_books FROM enterprise_team_figures WHERE company_id = ?"),
        {companyId});
    return ApiReply::ok({{key("scaleList"), scale}, {key("totalBook"), total}});
}

// "getColumnBookList" (general gateway, GET): the organisation's recommended column as
// "columnName" (absent when the column has none) and "bookList", each book with its members'
// reading figures; the shares are fractions of the organisation's members.
ApiReply columnBookList(const ApiRequest& request, ServerContext& context) {
    const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
    if (team.refusal) {
        return *team.refusal;
    }
    Store& store = context.store;
    const qint64 companyId = team.membership.companyId;
    // The title, author and summary are read from the catalogue at each request, so a change to
    // the book shows here at once. The inner join drops an entry whose book is not in books.
    const auto rows = store.query(
        QStringLiteral("SELECT c.position, c.created, c.reading, c.readed, b.id, b.title,"
                       " b.author, b.summary FROM enterprise_column_books c"
                       " JOIN books b ON b.id = c.book_id WHERE c.company_id = ?"
                       " ORDER BY c.position"),
        {companyId});
    // Asked separately, because joined to the books above the name would be lost whenever the
    // column has no books.
    const auto column = store.query(
        QStringLiteral("SELECT column_name FROM enterprise_columns WHERE company_id = ?"),
        {companyId});
    if (!rows || !column) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    const qint64 members = store.integer(
        QStringLiteral("SELECT person_count FROM enterprise_team_figures WHERE company_id = ?"),
        {companyId});
    // With 12 members, 9 reading gives 0.75 and 3 gives 0.25. The casts matter, as 9 / 12 in
    // integers would be 0. The test hooks set the counts and the member number separately, so a
    // count above the members is held at 1, and no members gives 0 instead of a division by zero.
    const auto share = [members](qint64 count) {
        return members > 0 ? std::min(1.0, double(count) / double(members)) : 0.0;
    };
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        const qint64 bookId = row.value(QStringLiteral("id")).toLongLong();
        const qint64 reading = row.value(QStringLiteral("reading")).toLongLong();
        const qint64 readed = row.value(QStringLiteral("readed")).toLongLong();
        // The entry's id is made from the organisation and the place: position 1 of organisation
        // 1001 gives 1001001. It stays unique while positions are below 1000, which
        // kMaxColumnBooks ensures for the hook. It names the place and not the book, so a replaced
        // column uses the same ids again; ebookId identifies the book.
        books.append(QVariantMap{
            {key("id"), companyId * 1000 + row.value(QStringLiteral("position")).toLongLong()},
            {key("ebookId"), bookId},
            {key("ebookName"), row.value(QStringLiteral("title"))},
            {key("author"), row.value(QStringLiteral("author"))},
            {key("imageUrl"), StoreBooks::coverAddress(request, bookId)},
            {key("summary"), row.value(QStringLiteral("summary"))},
            {key("created"), row.value(QStringLiteral("created"))},
            {key("reading"), reading},
            {key("readed"), readed},
            {key("readingPercent"), share(reading)},
            {key("readedPercent"), share(readed)}});
    }
    QVariantMap fields{{key("bookList"), books}};
    // The name is absent in two cases: the organisation has no row in enterprise_columns, or
    // setColumn stored NULL there. Either way the key is left out and no null is sent.
    if (!column->empty() && !column->front().value(QStringLiteral("column_name")).isNull()) {
        fields.insert(key("columnName"), column->front().value(QStringLiteral("column_name")));
    }
    return ApiReply::ok(fields);
}

// ---- Test hooks ----

bool organisationExists(Store& store, qint64 companyId) {
    return store.integer(QStringLiteral("SELECT COUNT(*) FROM enterprise_orgs WHERE id = ?"),
                         {companyId}) == 1;
}

// A JSON array of objects given as the text field `name`; nothing when it is not one.
std::optional<QVariantList> jsonList(const ApiRequest& request, const char* name,
                                     qint64 maxEntries) {
    const QString text = request.fields.value(key(name)).toString();
    // Checked before parsing, so that an oversized text costs no parsing work.
    if (text.size() > kMaxJson) {
        return std::nullopt;
    }
    const auto parsed = platform::Json::parseArray(text.toUtf8());
    // There is no lower limit: an empty array passes, and the hook then clears its list.
    if (!parsed.ok() || parsed.value.size() > maxEntries) {
        return std::nullopt;
    }
    // Lets the callers use toMap() without asking again. On an entry that is no object it would
    // give an empty map, which looks like an object with every value missing.
    for (const QVariant& entry : parsed.value) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            return std::nullopt;
        }
    }
    return parsed.value;
}

// POST /__test/enterprise/team-figures with "company_id" and any of "days" (since joining),
// "person_count", "book_count", "book_count_desc" and "total_books".
ApiReply setTeamFigures(const ApiRequest& request, ServerContext& context) {
    // The fields are all read first and judged together by ok() further down. The trailing false
    // marks those that may be absent.
    BodyFields fields(request.fields);
    const auto companyId = fields.integer(key("company_id"), 1, kMaxId);
    const auto days = fields.integer(key("days"), 0, kMaxDays, false);
    const auto persons = fields.integer(key("person_count"), 0, kMaxCount, false);
    const auto books = fields.integer(key("book_count"), 0, kMaxCount, false);
    const auto description = fields.textOrEmpty(key("book_count_desc"), kMaxText, false);
    const auto total = fields.integer(key("total_books"), 0, kMaxCount, false);
    Store& store = context.store;
    // The order of the tests matters: *companyId may be read only once ok() has shown that the
    // required field is there.
    if (!fields.ok() || !organisationExists(store, *companyId)) {
        return ApiReply::parameterError();
    }
    // Gives the UPDATE below a row to work on. Existing figures are left alone by OR IGNORE; a new
    // row starts as joined today with zero counts, so sending only "person_count" for such an
    // organisation leaves its days at 0.
    store.run(QStringLiteral("INSERT OR IGNORE INTO enterprise_team_figures (company_id,"
                             " joined_on, person_count, book_count, book_count_desc, total_books)"
                             " VALUES (?, ?, 0, 0, '', 0)"),
              {*companyId, AccountClock::today(store).toString(key(kDateFormat))});
    QVariantList values;
    QStringList columns;
    // Adds a column and its value together, so that the placeholders and the values stay in step.
    // "days" and "total_books" alone give "joined_on = ?, total_books = ?" with two values in that
    // order.
    const auto change = [&](const char* column, const QVariant& value) {
        columns.append(key(column) + QStringLiteral(" = ?"));
        values.append(value);
    };
    // This and the tests below ask whether the field was sent and not what it holds, so a sent 0
    // is stored like any other number.
    if (days) {
        // The days are stored as a date: 10 sent on 11 May stores 1 May, and the reply then counts
        // on from there by itself.
        change("joined_on", AccountClock::today(store).addDays(-*days).toString(key(kDateFormat)));
    }
    if (persons) {
        change("person_count", *persons);
    }
    if (books) {
        change("book_count", *books);
    }
    if (description) {
        change("book_count_desc", *description);
    }
    if (total) {
        change("total_books", *total);
    }
    // With only "company_id" sent there is nothing to set, and an UPDATE with an empty SET list
    // would be a syntax error.
    if (columns.isEmpty()) {
        return ApiReply::ok();
    }
    // Has to be the last value, because its placeholder stands in the WHERE clause after those of
    // the columns.
    values.append(*companyId);
    // The column names are this function's own; only the values come from the request.
    return store.run(QStringLiteral("UPDATE enterprise_team_figures SET ") +
                         columns.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE company_id = ?"),
                     values)
               ? ApiReply::ok()
               : ApiReply::failure(key(replycode::kServerError));
}

// POST /__test/enterprise/book-scale with "company_id" and "scale", a JSON array of
// {"name", "percent"}: the organisation's categories in that order.
ApiReply setBookScale(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto companyId = fields.integer(key("company_id"), 1, kMaxId);
    const auto scale = jsonList(request, "scale", kMaxCategories);
    Store& store = context.store;
    if (!fields.ok() || !scale || !organisationExists(store, *companyId)) {
        return ApiReply::parameterError();
    }
    // Every entry is checked before the transaction opens, so a bad one leaves the stored scale as
    // it was.
    for (const QVariant& entry : *scale) {
        const QVariantMap category = entry.toMap();
        const QString name = category.value(QStringLiteral("name")).toString();
        bool number = false;
        // The flag tells a missing percent from a real 0, as both give 0.0. A number sent as text,
        // such as "25.4", passes because QVariant converts it.
        const double percent = category.value(QStringLiteral("percent")).toDouble(&number);
        if (name.isEmpty() || name.size() > kMaxText || !number || percent < 0 || percent > 100) {
            return ApiReply::parameterError();
        }
    }
    // The old scale is deleted and the new one written as one step, so a failed insert brings the
    // old one back.
    store.exec(QStringLiteral("BEGIN"));
    bool stored = store
                      .run(QStringLiteral("DELETE FROM enterprise_book_scale WHERE company_id = ?"),
                           {*companyId})
                      .has_value();
    int position = 0;
    for (const QVariant& entry : *scale) {
        const QVariantMap category = entry.toMap();
        // After a first failure the && skips the remaining inserts, and the loop merely runs out.
        stored = stored && store
                               .run(QStringLiteral("INSERT INTO enterprise_book_scale"
                                                   " (company_id, position, name, percent)"
                                                   " VALUES (?, ?, ?, ?)"),
                                    {*companyId, position++, category.value(QStringLiteral("name")),
                                     category.value(QStringLiteral("percent")).toDouble()})
                               .has_value();
    }
    // The code after BEGIN has to reach this line; a return in between would leave the transaction
    // open.
    store.exec(stored ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    return stored ? ApiReply::ok() : ApiReply::failure(key(replycode::kServerError));
}

// POST /__test/enterprise/column with "company_id", "books" (a JSON array of {"bookId",
// "created", "reading", "readed"}, in order) and "column_name" (absent: the column has none).
ApiReply setColumn(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto companyId = fields.integer(key("company_id"), 1, kMaxId);
    // Left empty when the field is absent, which is stored below as NULL and not as an empty name.
    const auto name = fields.text(key("column_name"), kMaxText, false);
    const auto books = jsonList(request, "books", kMaxColumnBooks);
    Store& store = context.store;
    if (!fields.ok() || !books || !organisationExists(store, *companyId)) {
        return ApiReply::parameterError();
    }
    for (const QVariant& entry : *books) {
        const QVariantMap book = entry.toMap();
        // A bookId that is missing or no number becomes 0 and must pass the same catalogue check
        // as the others.
        const qint64 bookId = book.value(QStringLiteral("bookId")).toLongLong();
        const QString created = book.value(QStringLiteral("created")).toString();
        // The time is checked here because it is stored as sent and later goes out unchanged:
        // "2016-05-03 14:20:00" passes, while a date alone or no value does not. A missing
        // "reading" or "readed" counts as 0 and is accepted.
        if (!StoreBooks::bookRow(store, bookId) ||
            !QDateTime::fromString(created, key(kCreatedFormat)).isValid() ||
            book.value(QStringLiteral("reading")).toLongLong() < 0 ||
            book.value(QStringLiteral("readed")).toLongLong() < 0) {
            return ApiReply::parameterError();
        }
    }
    store.exec(QStringLiteral("BEGIN"));
    // The name is replaced along with the books. When none was sent, the empty QVariant writes
    // NULL over an earlier name, so a caller who wants to keep the name has to send it again.
    bool stored =
        store
            .run(QStringLiteral("DELETE FROM enterprise_column_books WHERE company_id = ?"),
                 {*companyId})
            .has_value() &&
        store
            .run(QStringLiteral("INSERT OR REPLACE INTO enterprise_columns (company_id,"
                                " column_name) VALUES (?, ?)"),
                 {*companyId, name ? QVariant(*name) : QVariant()})
            .has_value();
    int position = 0;
    // Positions follow the order of the array. The same book may stand in it twice, since only the
    // position has to be unique.
    for (const QVariant& entry : *books) {
        const QVariantMap book = entry.toMap();
        stored =
            stored &&
            store
                .run(QStringLiteral("INSERT INTO enterprise_column_books (company_id,"
                                    " position, book_id, created, reading, readed)"
                                    " VALUES (?, ?, ?, ?, ?, ?)"),
                     {*companyId, position++, book.value(QStringLiteral("bookId")).toLongLong(),
                      book.value(QStringLiteral("created")).toString(),
                      book.value(QStringLiteral("reading")).toLongLong(),
                      book.value(QStringLiteral("readed")).toLongLong()})
                .has_value();
    }
    // A rollback restores the earlier books and the earlier name together.
    store.exec(stored ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    return stored ? ApiReply::ok() : ApiReply::failure(key(replycode::kServerError));
}

} // namespace enterpriseteamapi

void registerEnterpriseTeamApi(ApiRegistry& registry) {
    using namespace enterpriseteamapi;
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_team_figures ("
                       " company_id INTEGER PRIMARY KEY REFERENCES enterprise_orgs(id),"
                       " joined_on TEXT NOT NULL, person_count INTEGER NOT NULL,"
                       " book_count INTEGER NOT NULL, book_count_desc TEXT NOT NULL,"
                       " total_books INTEGER NOT NULL)"));
    // The key of organisation and position allows one category at each place, which is why
    // setBookScale deletes the old rows before it numbers the new ones from 0.
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_book_scale ("
                       " company_id INTEGER NOT NULL REFERENCES enterprise_orgs(id),"
                       " position INTEGER NOT NULL, name TEXT NOT NULL,"
                       " percent REAL NOT NULL, PRIMARY KEY (company_id, position))"));
    // The name may be NULL here, for a column without one, while the other team tables require all
    // their values.
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_columns ("
                       " company_id INTEGER PRIMARY KEY REFERENCES enterprise_orgs(id),"
                       " column_name TEXT)"));
    // Keeps only the book's id and the members' figures; the book's own details stay in books.
    registry.addTable(
        QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_column_books ("
                       " company_id INTEGER NOT NULL REFERENCES enterprise_orgs(id),"
                       " position INTEGER NOT NULL,"
                       " book_id INTEGER NOT NULL REFERENCES books(id),"
                       " created TEXT NOT NULL, reading INTEGER NOT NULL,"
                       " readed INTEGER NOT NULL, PRIMARY KEY (company_id, position))"));
    // Both tasks meet a filled store on later starts, so each looks for its own rows before it
    // writes.
    registry.addStartTask(seedTeams);
    registry.addStartTask(seedSampleBook);
    registry.addFunction(key(kCardService), QStringLiteral("tobCompanyInfoAndBookCount"),
                         companyInfoAndBookCount);
    registry.addFunction(key(kCardService), QStringLiteral("tobBookScale"), bookScale);
    // The empty first argument stands where the two functions above name the card service; this
    // one belongs to the general gateway.
    registry.addFunction({}, QStringLiteral("getColumnBookList"), columnBookList);
    // The three hooks write the tables that the functions above read at each request, so a change
    // shows in the next reply without a restart.
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/team-figures"),
                         setTeamFigures);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/book-scale"),
                         setBookScale);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/column"), setColumn);
}

} // namespace storeserver
