/*
 * Keeps a first-in, first-out queue of reply scripts in the store and applies one to the results
 * of a push. Add writes the script as JSON text, one row per push; take reads the oldest row,
 * deletes it and parses it back. Reply works on a copy of the results and has no access to the
 * store, so it changes what the app is told and not what was saved.
 */
#include "tools/store-server/NotesPushScripts.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/ApiReply.h"
#include "tools/store-server/Store.h"

#include "platform/core/Json.h"

namespace storeserver {

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Sets or removes `name` on every result.
void setOnEach(QVariantList& results, const QString& name, const std::optional<QVariant>& value) {
    for (QVariant& result : results) {
        // The map is changed as a copy, so it has to be stored back into the list's entry below.
        QVariantMap object = result.toMap();
        if (value) {
            object.insert(name, *value);
        } else {
            object.remove(name);
        }
        result = object;
    }
}

} // namespace

void NotesPushScripts::registerTables(ApiRegistry& registry) {
    // AUTOINCREMENT does not hand out a used id again, so ordering by id remains the queue order
    // after rows are deleted.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS notes_push_scripts ("
                                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                     " script TEXT NOT NULL)"));
}

bool NotesPushScripts::add(Store& store, const QVariantMap& script, int times) {
    const auto text = platform::Json::serialize(script);
    if (!text.ok()) {
        return false;
    }
    for (int i = 0; i < times; ++i) {
        if (!store.run(QStringLiteral("INSERT INTO notes_push_scripts (script) VALUES (?)"),
                       {QString::fromUtf8(text.value)})) {
            return false;
        }
    }
    return true;
}

std::optional<QVariantMap> NotesPushScripts::take(Store& store) {
    const auto rows = store.query(
        QStringLiteral("SELECT id, script FROM notes_push_scripts ORDER BY id LIMIT 1"));
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    const QVariantMap& row = rows->front();
    store.run(QStringLiteral("DELETE FROM notes_push_scripts WHERE id = ?"),
              {row.value(key("id"))});
    return platform::Json::parseObject(row.value(key("script")).toString().toUtf8()).value;
}

bool NotesPushScripts::clear(Store& store) {
    return store.run(QStringLiteral("DELETE FROM notes_push_scripts")).has_value();
}

ApiReply NotesPushScripts::reply(QVariantList results, const QVariantMap& script) {
    if (script.contains(key("code"))) {
        setOnEach(results, key("code"), script.value(key("code")));
    }
    // A JSON true and the text "true" read alike here. An absent key leaves each result's success
    // alone, and other text, apart from "none", sets false.
    const QString success = script.value(key("success")).toString();
    if (success == u"none") {
        setOnEach(results, key("success"), std::nullopt);
    } else if (!success.isEmpty()) {
        setOnEach(results, key("success"), success == u"true");
    }
    const QVariantList overlays = script.value(key("results")).toList();
    // Overlays come after the code and success set on every result, so they win for their own
    // result. Those past the last result are ignored, as padding is added later.
    for (qsizetype i = 0; i < overlays.size() && i < results.size(); ++i) {
        QVariantMap object = results[i].toMap();
        const QVariantMap overlay = overlays[i].toMap();
        for (auto it = overlay.begin(); it != overlay.end(); ++it) {
            if (platform::Json::isNull(it.value())) {
                object.remove(it.key());
            } else {
                object.insert(it.key(), it.value());
            }
        }
        results[i] = object;
    }
    // Cutting and padding come last, so padded entries escape the script's code: two results with
    // code 2 and count 3 give codes 2, 2 and 0.
    if (script.contains(key("count"))) {
        const qsizetype count = script.value(key("count")).toLongLong();
        while (results.size() > count) {
            results.removeLast();
        }
        while (results.size() < count) {
            results.append(QVariantMap{{key("code"), 0}, {key("success"), true}});
        }
    }
    return ApiReply::jsonArray(results, script.value(key("status"), 200).toInt());
}

} // namespace storeserver
