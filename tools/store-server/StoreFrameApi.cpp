// The store's frame: "getMainThemeInfo" answers the top modules (one per store segment) with
// their modules, "getModuleChildInfo" the content of one module: banners, category tags, or
// a book set with the first books of its list. Test hooks replace either reply.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/BodyFields.h"
#include "tools/store-server/Store.h"
#include "tools/store-server/StoreBooks.h"
#include "tools/store-server/StoreFrame.h"
#include "tools/store-server/StoreReplies.h"

#include <QtCore/QDateTime>

namespace storeserver {

namespace {

constexpr qint64 kMaxModuleType = 100;
constexpr qint64 kMaxSysId = 100;
constexpr char kFrameKind[] = "frame";
constexpr char kModuleKind[] = "module";
constexpr char kOfferEnd[] = "store_offer_end";
// The special-price offer ends this long after the server's start.
constexpr qint64 kOfferLengthMs = 2LL * 24 * 3600 * 1000;
constexpr qint64 kSpecialPriceType = 10;
constexpr char kUnknownModuleCode[] = "2";
constexpr char kUnknownModule[] = "模块不存在";

QString key(const char* name) {
    return QString::fromLatin1(name);
}

ApiReply serverError() {
    return ApiReply::failure(key(replycode::kServerError));
}

// "getMainThemeInfo" ("sysId"): "mainThemeList".
ApiReply mainThemeInfo(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    fields.integer(key("sysId"), 0, kMaxSysId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (auto replaced = StoreReplies::replaced(request, context.store, key(kFrameKind), 0)) {
        return *replaced;
    }
    return ApiReply::ok(
        {{key("mainThemeList"), StoreFrame::expand(StoreFrame::topModules(), request.origin())}});
}

// Tags name their category; the reply carries its id as "childTypeId".
QVariantList tagsWithCategories(const QVariantList& tags, Store& store) {
    QVariantList list;
    for (const QVariant& item : tags) {
        QVariantMap tag = item.toMap();
        const QVariant category = tag.take(QStringLiteral("category"));
        if (category.isValid()) {
            tag.insert(QStringLiteral("childTypeId"),
                       store.integer(QStringLiteral("SELECT id FROM categories WHERE name = ?"),
                                     {category.toString()}));
        }
        list.append(tag);
    }
    return list;
}

// "getModuleChildInfo" ("id", "moduleType"): the module's content by its type.
ApiReply moduleChildInfo(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.body);
    const auto moduleId = fields.integer(key("id"), 1, StoreBooks::kMaxId);
    fields.integer(key("moduleType"), 0, kMaxModuleType);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    if (auto replaced =
            StoreReplies::replaced(request, context.store, key(kModuleKind), *moduleId)) {
        return *replaced;
    }
    const auto module = StoreFrame::module(*moduleId);
    if (!module) {
        return ApiReply::failure(key(kUnknownModuleCode), QString::fromUtf8(kUnknownModule));
    }
    QVariantMap content = module->value(QStringLiteral("content")).toMap();
    const QString tagsKey = QStringLiteral("moduleChildList");
    if (content.contains(tagsKey)) {
        content.insert(tagsKey, tagsWithCategories(content.value(tagsKey).toList(), context.store));
    }
    const QString setKey = QStringLiteral("moduleBookChild");
    if (!content.contains(setKey)) {
        return ApiReply::ok(StoreFrame::expand(content, request.origin()).toMap());
    }
    const qint64 listId = content.value(setKey).toMap().value(QStringLiteral("id")).toLongLong();
    const qint64 count = content.take(QStringLiteral("count")).toLongLong();
    const auto items = StoreBooks::listItems(context.store, listId, 0, count);
    if (!items) {
        return serverError();
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    content = StoreFrame::expand(content, request.origin()).toMap();
    content.insert({{key("resultList"), StoreBooks::entries(request, context.store, *items)},
                    {key("amount"), StoreBooks::listSize(context.store, listId)},
                    {key("currentTime"), now}});
    if (module->value(QStringLiteral("moduleType")).toLongLong() == kSpecialPriceType) {
        content.insert(
            key("endTime"),
            context.store.integer(QStringLiteral("SELECT value FROM server_state WHERE name = ?"),
                                  {key(kOfferEnd)}, now + kOfferLengthMs));
    }
    return ApiReply::ok(content);
}

// A start with no special-price offer running begins one that ends two days from now; a
// running one is left to end (the strip then shows it ended until a later start).
bool startOffer(ServerContext& context) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 end = context.store.integer(
        QStringLiteral("SELECT value FROM server_state WHERE name = ?"), {key(kOfferEnd)});
    if (end > now) {
        return true;
    }
    return context.store
        .run(QStringLiteral("INSERT OR REPLACE INTO server_state (name, value) VALUES (?, ?)"),
             {key(kOfferEnd), QString::number(now + kOfferLengthMs)})
        .has_value();
}

// POST /__test/store/frame with "reply" (a JSON object): what "getMainThemeInfo" answers from
// now on; DELETE: the seeded frame again.
ApiReply setFrameReply(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto reply = fields.text(key("reply"), StoreReplies::kMaxReply);
    if (!fields.ok() || !StoreReplies::isObject(*reply)) {
        return ApiReply::parameterError();
    }
    return StoreReplies::set(context.store, key(kFrameKind), 0, *reply) ? ApiReply::ok()
                                                                        : serverError();
}

ApiReply clearFrameReply(const ApiRequest&, ServerContext& context) {
    return StoreReplies::clear(context.store, key(kFrameKind)) ? ApiReply::ok() : serverError();
}

// POST /__test/store/module with "id" and "reply" (a JSON object): what "getModuleChildInfo"
// answers for that module id from now on (also one the frame lacks); DELETE with "id": that
// module's seeded content again, without: every module's.
ApiReply setModuleReply(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto moduleId = fields.integer(key("id"), 1, StoreBooks::kMaxId);
    const auto reply = fields.text(key("reply"), StoreReplies::kMaxReply);
    if (!fields.ok() || !StoreReplies::isObject(*reply)) {
        return ApiReply::parameterError();
    }
    return StoreReplies::set(context.store, key(kModuleKind), *moduleId, *reply) ? ApiReply::ok()
                                                                                 : serverError();
}

ApiReply clearModuleReply(const ApiRequest& request, ServerContext& context) {
    BodyFields fields(request.fields);
    const auto moduleId = fields.integer(key("id"), 1, StoreBooks::kMaxId, false);
    if (!fields.ok()) {
        return ApiReply::parameterError();
    }
    const bool done = StoreReplies::clear(context.store, key(kModuleKind), moduleId);
    return done ? ApiReply::ok() : serverError();
}

} // namespace

void registerStoreFrameApi(ApiRegistry& registry) {
    StoreReplies::registerTable(registry);
    registry.addStartTask(startOffer);
    registry.addFunction({}, QStringLiteral("getMainThemeInfo"), mainThemeInfo);
    registry.addFunction({}, QStringLiteral("getModuleChildInfo"), moduleChildInfo);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/store/frame"), setFrameReply);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/store/frame"), clearFrameReply);
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/store/module"), setModuleReply);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/store/module"),
                         clearModuleReply);
}

} // namespace storeserver
