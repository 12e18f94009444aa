// The organisations' book lists on the enterprise service: "recentHotBooks", the popular
// books of the caller's organisation, paged. Each organisation's list is seeded on the first
// start with 45 e-books of the catalogue, best sellers first, each organisation from its own
// place in that order. The organisation comes only from the signed-in session.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/EnterpriseOrgs.h"
#include "tools/store-server/ReplyCode.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"

namespace storeserver {

// Named, so that the file joins a unity batch beside the other enterprise areas.
namespace enterprisebooksapi {

constexpr char kService[] = "enterprise";
constexpr qint64 kHotBooksPerOrganisation = 45;
constexpr qint64 kMaxPageSize = 50;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Organisation k (in id order) starts its list k x 45 books further down the best sellers,
// wrapping round when the catalogue is shorter. Runs at every start, after the store's own
// books are in; an organisation that has its list keeps it.
bool seedHotBooks(ServerContext& context) {
    Store& store = context.store;
    const auto books =
        store.query(QStringLiteral("SELECT books.id FROM books LEFT JOIN store_books"
                                   " ON store_books.book_id = books.id WHERE books.origin != ?"
                                   " ORDER BY COALESCE(store_books.sales, 0) DESC, books.id"),
                    {key(StoreBooks::kOriginPrinted)});
    const auto orgs = store.query(QStringLiteral("SELECT id FROM enterprise_orgs ORDER BY id"));
    if (!books || !orgs) {
        return false;
    }
    if (books->empty()) {
        return true;
    }
    const qint64 available = qint64(books->size());
    const qint64 count = std::min(kHotBooksPerOrganisation, available);
    qint64 start = 0;
    for (const QVariantMap& org : *orgs) {
        const qint64 companyId = org.value(QStringLiteral("id")).toLongLong();
        const qint64 start0 = start;
        start += count;
        if (store.integer(QStringLiteral("SELECT COUNT(*) FROM enterprise_hot_books"
                                         " WHERE company_id = ?"),
                          {companyId}) > 0) {
            continue;
        }
        for (qint64 position = 0; position < count; ++position) {
            const QVariantMap& book = books->at(std::size_t((start0 + position) % available));
            if (!store.run(QStringLiteral("INSERT INTO enterprise_hot_books"
                                          " (company_id, position, book_id) VALUES (?, ?, ?)"),
                           {companyId, position, book.value(QStringLiteral("id")).toLongLong()})) {
                return false;
            }
        }
    }
    return true;
}

// "recentHotBooks" ("currentPage" from 1, "pageSize" 1 to 50): "data" with "bookList",
// "pageTotal" and "totalCount".
ApiReply recentHotBooks(const ApiRequest& request, ServerContext& context) {
    const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
    if (team.refusal) {
        return *team.refusal;
    }
    BodyFields fields(request.body);
    const auto page = fields.integer(key("currentPage"), 1, StoreBooks::kMaxPage);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    Store& store = context.store;
    const qint64 companyId = team.membership.companyId;
    const qint64 total = store.integer(
        QStringLiteral("SELECT COUNT(*) FROM enterprise_hot_books WHERE company_id = ?"),
        {companyId});
    const auto rows =
        store.query(QStringLiteral("SELECT books.* FROM enterprise_hot_books h JOIN books"
                                   " ON books.id = h.book_id WHERE h.company_id = ?"
                                   " ORDER BY h.position LIMIT ? OFFSET ?"),
                    {companyId, *pageSize, (*page - 1) * *pageSize});
    if (!rows) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList books;
    for (const QVariantMap& row : *rows) {
        // The store's entry, with the title and summary also under the reading room's names.
        QVariantMap entry = StoreBooks::entry(request, store, row);
        entry.insert(key("ebookName"), entry.value(key("name")));
        entry.insert(key("summary"), entry.value(key("info")));
        books.append(entry);
    }
    return ApiReply::ok(
        {{key("data"), QVariantMap{{key("bookList"), books},
                                   {key("pageTotal"), (total + *pageSize - 1) / *pageSize},
                                   {key("totalCount"), total}}}});
}

} // namespace enterprisebooksapi

void registerEnterpriseBooksApi(ApiRegistry& registry) {
    using namespace enterprisebooksapi;
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_hot_books ("
                                     " company_id INTEGER NOT NULL REFERENCES enterprise_orgs(id),"
                                     " position INTEGER NOT NULL,"
                                     " book_id INTEGER NOT NULL REFERENCES books(id),"
                                     " PRIMARY KEY (company_id, position))"));
    registry.addStartTask(seedHotBooks);
    registry.addFunction(key(kService), QStringLiteral("recentHotBooks"), recentHotBooks);
}

} // namespace storeserver
