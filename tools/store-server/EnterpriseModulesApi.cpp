// The enterprise reading room's modules: "getTobLibraryModules" (the caller's organisation's
// module list) and "getTobModuleData" (the content of its module of one kind). The organisation
// comes only from the signed-in session (EnterpriseOrgs::teamOf); nothing a client sends picks
// another one, and no endpoint writes team content.
//
// Every organisation is seeded with modules of kinds 1 (banners), 2 (notices), 3 (reading
// statistics), 8 (categories), 5 (a row of recommended books), 9 (popular books), a withdrawn
// module and one of kind 4, which the app does not show. Contents are kept as JSON objects;
// "{origin}" in their texts becomes the server's address and "bookIds" becomes "bookList"
// (catalogue books in the enterprise service's form) when they are answered. Tests replace
// lists and contents through /__test/enterprise/modules and /__test/enterprise/module-data.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/EnterpriseOrgs.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreFrame.h"
#include "tools/store-server/StoreReplies.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace storeserver {

namespace enterprisemodulesapi {

namespace {

constexpr char kModuleListFunction[] = "getTobLibraryModules";
constexpr char kModuleDataFunction[] = "getTobModuleData";
constexpr qint64 kMaxKind = 1'000'000;
constexpr qint64 kMaxPageSize = 50;
constexpr qint64 kMaxPage = 100'000;
constexpr qint64 kMaxCompanyId = StoreBooks::kMaxId;
constexpr qint64 kBookListKind = 9;
constexpr int kMaxName = 64;
// Module lists a test sets: at most this many modules.
constexpr int kMaxModules = 64;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

QString json(const QVariant& value) {
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// ---- The seed ----

struct SeedOrg {
    qint64 companyId;
    const char* shortName;
    qint64 firstBook; // the organisation's books start at this catalogue position
};

constexpr SeedOrg kSeedOrgs[] = {
    {EnterpriseOrgs::kStarCompanyId, "星河", 0},
    {EnterpriseOrgs::kPineCompanyId, "青松", 6},
    {EnterpriseOrgs::kHarborCompanyId, "旧港", 12},
};

// The drawn picture's address at 2x, with the origin left to expand.
QString pictureAddress(const char* kind, const QString& text) {
    return StoreFrame::pictureAddress(key(StoreFrame::kOrigin), key(kind), text, 2);
}

QVariantList catalogueBooks(Store& store, qint64 offset, qint64 count) {
    QVariantList ids;
    const auto rows = store.query(QStringLiteral("SELECT id FROM books WHERE origin != ?"
                                                 " ORDER BY id LIMIT ? OFFSET ?"),
                                  {key(StoreBooks::kOriginPrinted), count, offset});
    if (rows) {
        for (const QVariantMap& row : *rows) {
            ids.append(row.value(QStringLiteral("id")));
        }
    }
    return ids;
}

struct SeedModule {
    qint64 kind;
    QString name;
    bool withdrawn;
    QVariant data; // invalid: no content
};

std::vector<SeedModule> seedModules(Store& store, const SeedOrg& org) {
    const QString shortName = QString::fromUtf8(org.shortName);
    QVariantList banners;
    const QVariantList bannerBooks = catalogueBooks(store, org.firstBook, 3);
    for (int i = 0; i < bannerBooks.size(); ++i) {
        banners.append(QVariantMap{
            {key("imageUrl"),
             pictureAddress("banner", shortName + QStringLiteral("阅读月 %1").arg(i + 1))},
            {key("detailUrl"),
             QStringLiteral("{origin}/m/ebook/%1.html").arg(bannerBooks[i].toLongLong())}});
    }
    QVariantList notices;
    for (int i = 1; i <= 6; ++i) {
        notices.append(
            QVariantMap{{key("title"),
                         QStringLiteral("%1公告第%2期：本月共读书目已更新").arg(shortName).arg(i)},
                        {key("author"), QString(shortName + QStringLiteral("读书会"))},
                        {key("time"), QStringLiteral("2026-12-%1").arg(i, 2, 10, QLatin1Char('0'))},
                        {key("detailUrl"), QStringLiteral("{origin}/m/ebook/%1.html").arg(i)}});
    }
    const QVariantList topBook = catalogueBooks(store, org.firstBook + 1, 1);
    const qint64 topBookId = topBook.isEmpty() ? 0 : topBook.first().toLongLong();
    const auto topRow = StoreBooks::bookRow(store, topBookId);
    const QVariantMap statistics{
        {key("totalHours"), 1200 + org.firstBook * 37},
        {key("topReadBook"),
         QVariantMap{
             {key("ebookId"), topBookId},
             {key("ebookName"),
              topRow ? topRow->value(QStringLiteral("title")) : QVariant(QString())},
         }},
        {key("topReader"),
         QVariantMap{
             {key("realname"), QString(shortName + QStringLiteral("书虫"))},
             {key("headPic"), pictureAddress("square", shortName + QStringLiteral("书虫"))}}}};
    QVariantList categories;
    const auto rows =
        store.query(QStringLiteral("SELECT id, name FROM categories ORDER BY id LIMIT 7 OFFSET ?"),
                    {org.firstBook / 6});
    if (rows) {
        for (const QVariantMap& row : *rows) {
            const QString name = row.value(QStringLiteral("name")).toString();
            categories.append(QVariantMap{{key("catId"), row.value(QStringLiteral("id"))},
                                          {key("catName"), name},
                                          {key("url"), pictureAddress("tag", name)}});
        }
    }
    // The last tag leads to the public store.
    categories.append(QVariantMap{{key("catId"), -1},
                                  {key("catName"), QStringLiteral("更多分类")},
                                  {key("url"), pictureAddress("tag", QStringLiteral("更多"))}});
    return {
        {1, QString(), false, QVariantMap{{key("bannerList"), banners}}},
        {2, QStringLiteral("公告"), false, QVariantMap{{key("noticeList"), notices}}},
        {3, QStringLiteral("团队阅读"), false, statistics},
        {8, QStringLiteral("图书分类"), false, QVariantMap{{key("categoryList"), categories}}},
        {5, shortName + QStringLiteral("推荐"), false,
         QVariantMap{{key("bookIds"), catalogueBooks(store, org.firstBook, 12)}}},
        {9, QStringLiteral("最近热门"), false,
         QVariantMap{{key("bookIds"), catalogueBooks(store, org.firstBook + 3, 12)}}},
        {6, QStringLiteral("往期专题"), true,
         QVariantMap{{key("bookIds"), catalogueBooks(store, 0, 3)}}},
        {4, QStringLiteral("团队活动"), false, QVariant()},
    };
}

bool insertModule(Store& store, qint64 companyId, int position, qint64 kind, const QString& name,
                  bool withdrawn) {
    return store
        .run(QStringLiteral("INSERT INTO enterprise_modules (company_id, position, kind, name,"
                            " yn) VALUES (?, ?, ?, ?, ?)"),
             {companyId, position, kind, name, withdrawn ? 1 : 0})
        .has_value();
}

bool setContent(Store& store, qint64 companyId, qint64 kind, const QVariant& data) {
    if (!store.run(QStringLiteral("DELETE FROM enterprise_module_data WHERE company_id = ?"
                                  " AND kind = ?"),
                   {companyId, kind})) {
        return false;
    }
    if (!data.isValid()) {
        return true;
    }
    return store
        .run(QStringLiteral("INSERT INTO enterprise_module_data (company_id, kind, data)"
                            " VALUES (?, ?, ?)"),
             {companyId, kind, json(data)})
        .has_value();
}

// The organisation's seeded modules and contents, replacing what it has.
bool seedCompany(Store& store, const SeedOrg& org) {
    if (!store.run(QStringLiteral("DELETE FROM enterprise_modules WHERE company_id = ?"),
                   {org.companyId}) ||
        !store.run(QStringLiteral("DELETE FROM enterprise_module_data WHERE company_id = ?"),
                   {org.companyId})) {
        return false;
    }
    int position = 0;
    for (const SeedModule& module : seedModules(store, org)) {
        if (!insertModule(store, org.companyId, position++, module.kind, module.name,
                          module.withdrawn)) {
            return false;
        }
        // A withdrawn module's content is never answered: the kind's live module has its own.
        if (!module.withdrawn && !setContent(store, org.companyId, module.kind, module.data)) {
            return false;
        }
    }
    return true;
}

const SeedOrg* seedOrg(qint64 companyId) {
    for (const SeedOrg& org : kSeedOrgs) {
        if (org.companyId == companyId) {
            return &org;
        }
    }
    return nullptr;
}

// Seeds the organisations that have no modules yet. Runs at every start, after the store's own
// books and categories are in: the seeded modules list catalogue books and categories, which an
// earlier seed would find missing (a row of four books, a list of one).
bool seedModulesOfAll(ServerContext& context) {
    for (const SeedOrg& org : kSeedOrgs) {
        if (context.store.integer(
                QStringLiteral("SELECT COUNT(*) FROM enterprise_modules WHERE company_id = ?"),
                {org.companyId}) > 0) {
            continue;
        }
        if (!seedCompany(context.store, org)) {
            return false;
        }
    }
    return true;
}

// ---- The functions ----

// "getTobLibraryModules" (no parameters): {"moduleList": [{"moduleId", "moduleName", "yn",
// "parentModuleId", "childModules"}]} of the caller's organisation, in its order.
ApiReply moduleList(const ApiRequest& request, ServerContext& context) {
    const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
    if (team.refusal) {
        return *team.refusal;
    }
    const auto rows = context.store.query(
        QStringLiteral("SELECT kind, name, yn FROM enterprise_modules WHERE company_id = ?"
                       " ORDER BY position"),
        {team.membership.companyId});
    if (!rows) {
        return serverError();
    }
    QVariantList modules;
    for (const QVariantMap& row : *rows) {
        modules.append(QVariantMap{{key("moduleId"), row.value(QStringLiteral("kind"))},
                                   {key("moduleName"), row.value(QStringLiteral("name"))},
                                   {key("yn"), row.value(QStringLiteral("yn"))},
                                   {key("parentModuleId"), 0},
                                   {key("childModules"), QVariantList()}});
    }
    return ApiReply::ok({{key("moduleList"), modules}});
}

// A catalogue book as the enterprise service sends it.
QVariantMap enterpriseBook(const ApiRequest& request, Store& store, const QVariantMap& row) {
    const QVariantMap entry = StoreBooks::entry(request, store, row);
    return {{key("ebookId"), entry.value(key("ebookId"))},
            {key("ebookName"), entry.value(key("name"))},
            {key("author"), entry.value(key("author"))},
            {key("imageUrl"), entry.value(key("imageUrl"))},
            {key("summary"), entry.value(key("info"))},
            {key("publisher"), entry.value(key("publisher"))},
            {key("paperBookId"), entry.value(key("paperBookId"))},
            {key("price"), entry.value(key("price"))}};
}

// "getTobModuleData" ("moduleId"; for kind 9 also "currentPage" from 1 and "pageSize" 1 to
// 50): {"data"} of the caller's organisation's live module of that kind; no "data" when it has
// none.
ApiReply moduleData(const ApiRequest& request, ServerContext& context) {
    const TeamLookup team = EnterpriseOrgs::teamOf(request, context);
    if (team.refusal) {
        return *team.refusal;
    }
    BodyFields fields(request.body);
    const auto kind = fields.integer(key("moduleId"), 0, kMaxKind);
    const auto page = fields.integer(key("currentPage"), 1, kMaxPage, false);
    const auto pageSize = fields.integer(key("pageSize"), 1, kMaxPageSize, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const qint64 companyId = team.membership.companyId;
    const bool live =
        context.store.integer(QStringLiteral("SELECT COUNT(*) FROM enterprise_modules WHERE"
                                             " company_id = ? AND kind = ? AND yn = 0"),
                              {companyId, *kind}) > 0;
    const auto rows = context.store.query(
        QStringLiteral("SELECT data FROM enterprise_module_data WHERE company_id = ? AND kind = ?"),
        {companyId, *kind});
    if (!rows) {
        return serverError();
    }
    if (!live || rows->empty()) {
        return ApiReply::ok();
    }
    QVariantMap data =
        StoreFrame::expand(
            QJsonDocument::fromJson(rows->front().value(QStringLiteral("data")).toString().toUtf8())
                .toVariant(),
            request.origin())
            .toMap();
    // The top book's cover, on the server the client reached.
    QVariantMap topBook = data.value(key("topReadBook")).toMap();
    if (!topBook.isEmpty() && !topBook.contains(key("logo"))) {
        topBook.insert(key("logo"), StoreBooks::coverAddress(
                                        request, topBook.value(key("ebookId")).toLongLong()));
        data.insert(key("topReadBook"), topBook);
    }
    const QString idsKey = key("bookIds");
    if (data.contains(idsKey)) {
        QVariantList ids = data.take(idsKey).toList();
        if (*kind == kBookListKind || page || pageSize) {
            const qint64 size = pageSize.value_or(kMaxPageSize);
            const qint64 from = (page.value_or(1) - 1) * size;
            ids = from < ids.size() ? ids.mid(from, size) : QVariantList();
        }
        QVariantList books;
        for (const QVariant& id : ids) {
            if (const auto row = StoreBooks::bookRow(context.store, id.toLongLong())) {
                books.append(enterpriseBook(request, context.store, *row));
            }
        }
        data.insert(key("bookList"), books);
    }
    return ApiReply::ok({{key("data"), data}});
}

// ---- Test hooks ----

std::optional<qint64> companyField(BodyFields& fields) {
    return fields.integer(key("company_id"), 1, kMaxCompanyId);
}

// POST /__test/enterprise/modules with "company_id" and "modules" (a JSON array of
// {"moduleId", "moduleName", "yn"}): the organisation's module list from now on; without
// "modules": its seeded modules and contents again.
ApiReply setModules(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto companyId = companyField(fields);
    const auto modules = fields.text(key("modules"), StoreReplies::kMaxReply, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (!modules) {
        const SeedOrg* org = seedOrg(*companyId);
        if (!org) {
            return ApiReply::parameterError();
        }
        return seedCompany(context.store, *org) ? ApiReply::ok() : serverError();
    }
    const QJsonDocument list = QJsonDocument::fromJson(modules->toUtf8());
    if (!list.isArray() || list.array().size() > kMaxModules) {
        return ApiReply::parameterError();
    }
    if (!context.store.run(QStringLiteral("DELETE FROM enterprise_modules WHERE company_id = ?"),
                           {*companyId})) {
        return serverError();
    }
    int position = 0;
    for (const QJsonValue& value : list.array()) {
        const QJsonObject module = value.toObject();
        const qint64 kind = module.value(QStringLiteral("moduleId")).toInteger(-1);
        const QString name = module.value(QStringLiteral("moduleName")).toString().left(kMaxName);
        if (kind < 0 || kind > kMaxKind) {
            return ApiReply::parameterError();
        }
        if (!insertModule(context.store, *companyId, position++, kind, name,
                          module.value(QStringLiteral("yn")).toInt() != 0)) {
            return serverError();
        }
    }
    return ApiReply::ok();
}

// POST /__test/enterprise/module-data with "company_id", "moduleId" and "data" (a JSON object,
// "{origin}" and "bookIds" as in the seed): that kind's content from now on; without "data":
// no content.
ApiReply setModuleData(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto companyId = companyField(fields);
    const auto kind = fields.integer(key("moduleId"), 0, kMaxKind);
    const auto data = fields.text(key("data"), StoreReplies::kMaxReply, false);
    if (!fields.ok() || (data && !StoreReplies::isObject(*data))) {
        return ApiReply::parameterError();
    }
    const QVariant content =
        data ? QJsonDocument::fromJson(data->toUtf8()).toVariant() : QVariant();
    return setContent(context.store, *companyId, *kind, content) ? ApiReply::ok() : serverError();
}

} // namespace

} // namespace enterprisemodulesapi

void registerEnterpriseModulesApi(ApiRegistry& registry) {
    namespace area = enterprisemodulesapi;
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_modules ("
                                     " company_id INTEGER NOT NULL, position INTEGER NOT NULL,"
                                     " kind INTEGER NOT NULL, name TEXT NOT NULL,"
                                     " yn INTEGER NOT NULL, PRIMARY KEY (company_id, position))"));
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS enterprise_module_data ("
                                     " company_id INTEGER NOT NULL, kind INTEGER NOT NULL,"
                                     " data TEXT NOT NULL, PRIMARY KEY (company_id, kind))"));
    registry.addStartTask(area::seedModulesOfAll);
    registry.addFunction({}, area::key(area::kModuleListFunction), area::moduleList);
    registry.addFunction({}, area::key(area::kModuleDataFunction), area::moduleData);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/modules"),
                         area::setModules);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/enterprise/module-data"),
                         area::setModuleData);
}

} // namespace storeserver
