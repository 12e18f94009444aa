/*
 * Exercises helpers for variant maps and lists: lookups that treat JSON null as absent, removal of
 * duplicates, moving one element next to another, appending new values and building typed models
 * from raw lists. The tests do not depend on each other. For the moves, module and idsOf turn ids
 * into one-entry maps and back, so that orders can be compared as strings.
 */
#include "src/util/AddObjectIfNotContained.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/QEBUtil.h"
#include "src/util/qeb_Array.h"

#include "platform/core/Json.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace collectionhelperstest {

namespace {

// A model the mapper can build from a dictionary with a "name".
class ModuleModel {
public:
    // A null result makes the list builder leave the element out instead of failing. The test is
    // for the key alone, so a null "name" would still give a model, with an empty name.
    static std::shared_ptr<ModuleModel> modelWithDictionary(const QVariantMap& dictionary) {
        if (!dictionary.contains(QStringLiteral("name"))) {
            return nullptr;
        }
        auto model = std::make_shared<ModuleModel>();
        model->name = dictionary.value(QStringLiteral("name")).toString();
        return model;
    }
    QString name;
};

QVariantMap module(const char* id) {
    return {{QStringLiteral("id"), QString::fromLatin1(id)}};
}

// An element that is not a map or has no id yields an empty string, so the result keeps the length
// of the list.
QStringList idsOf(const QVariantList& list) {
    QStringList ids;
    for (const QVariant& element : list) {
        ids.append(element.toMap().value(QStringLiteral("id")).toString());
    }
    return ids;
}

} // namespace

TEST(ObjectForKeyReturnNil, NullCountsAsMissing) {
    const auto reply =
        platform::Json::parseObject(R"({"data": null, "count": 0, "name": "x"})").value;
    EXPECT_FALSE(
        ObjectForKeyReturnNil::objectForKeyNotNull(reply, QStringLiteral("data")).isValid());
    EXPECT_FALSE(
        ObjectForKeyReturnNil::objectForKeyNotNull(reply, QStringLiteral("missing")).isValid());
    // 0 is a real value and must not be taken for an absent one.
    EXPECT_EQ(ObjectForKeyReturnNil::objectForKeyNotNull(reply, QStringLiteral("count")),
              QVariant(0));
    EXPECT_EQ(ObjectForKeyReturnNil::objectForKeyDefaultZero(reply, QStringLiteral("data")),
              QVariant(0));
    EXPECT_EQ(ObjectForKeyReturnNil::objectForKeyDefaultZero(reply, QStringLiteral("missing")),
              QVariant(0));
    // Zero stands in for null or missing values; a value that is present comes back as it is, even
    // a text.
    EXPECT_EQ(ObjectForKeyReturnNil::objectForKeyDefaultZero(reply, QStringLiteral("name")),
              QVariant(QStringLiteral("x")));
}

TEST(QEBUtil, UniqueObjects) {
    const QStringList letters{"a", "b", "a", "c", "b"};
    EXPECT_EQ(QEBUtil::qeb_uniqueObjects(letters), (QStringList{"a", "b", "c"}));
    // First occurrences set the order, so 3, 3, 1, 3 becomes 3, 1 and is not sorted.
    EXPECT_EQ(QEBUtil::qeb_uniqueObjects(std::vector<int>{3, 3, 1, 3}), (std::vector<int>{3, 1}));
}

TEST(QEBUtil, PickMovesOneElementNextToAnother) {
    const QVariantList modules{module("a"), module("b"), module("c"), module("d")};
    const QString key = QStringLiteral("id");
    const struct {
        const char* pick;
        // This is the element that moves; the pick is the reference point it is placed next to.
        const char* before;
        QStringList expected;
        // Tells whether the callback runs. If an id is absent or both are the same, the list comes
        // back unchanged and the callback is not called.
        bool found;
    } cases[] = {
        // Before after the pick: it ends up directly ahead of the pick.
        {"b", "d", {"a", "d", "b", "c"}, true},
        // Before ahead of the pick: it ends up directly behind it.
        {"c", "a", {"b", "c", "a", "d"}, true},
        {"b", "b", {"a", "b", "c", "d"}, false},
        {"x", "a", {"a", "b", "c", "d"}, false},
        {"a", "x", {"a", "b", "c", "d"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pick) + "/" + c.before);
        QStringList found;
        // Both placements fit one rule: take the pick's index, remove the moved element, insert it
        // at that index. For b/d the index is 1 and a, b, c becomes a, d, b, c. For c/a it is 2,
        // but removing a shifts c down to 1, so a lands behind it.
        const QVariantList result =
            QEBUtil::qeb_pick(modules, QString::fromLatin1(c.pick), QString::fromLatin1(c.before),
                              key, [&found](const QVariant& picked, const QVariant& moved) {
                                  found = idsOf({picked, moved});
                              });
        EXPECT_EQ(idsOf(result), c.expected);
        EXPECT_EQ(!found.isEmpty(), c.found);
        if (c.found) {
            EXPECT_EQ(found,
                      (QStringList{QString::fromLatin1(c.pick), QString::fromLatin1(c.before)}));
        }
    }
    // Every copy of the moved element goes; the pick's index may then lie past the end.
    const QVariantList doubled{module("a"), module("b"), module("a"), module("c")};
    // c stands at index 3, yet without the two copies of a only b and c remain, so a single a is
    // appended at the end.
    EXPECT_EQ(idsOf(QEBUtil::qeb_pick(doubled, QStringLiteral("c"), QStringLiteral("a"), key)),
              (QStringList{"b", "c", "a"}));
    EXPECT_EQ(idsOf(QEBUtil::qeb_pick(modules, QVariant(), QStringLiteral("a"), key)),
              idsOf(modules));
}

TEST(AddObjectIfNotContained, AppendsOnlyNewObjects) {
    QVariantList list{1, QStringLiteral("a")};
    // Equality is by value: a fresh QVariant(1) matches the one in the list, and false reports
    // that nothing was added.
    EXPECT_FALSE(AddObjectIfNotContained::addObjectIfNotContained(list, QVariant(1)));
    EXPECT_TRUE(AddObjectIfNotContained::addObjectIfNotContained(list, QVariant(2)));
    EXPECT_FALSE(
        AddObjectIfNotContained::addObjectIfNotContained(list, QVariant(QStringLiteral("a"))));
    EXPECT_EQ(list, (QVariantList{1, QStringLiteral("a"), 2}));
}

TEST(qeb_Array, ModelsFromRawLists) {
    using Models = std::optional<qeb_Array::Models<ModuleModel>>;
    // An invalid variant, an empty list and a dictionary give no value at all, unlike a non-empty
    // list without usable elements, which gives an empty list of models.
    EXPECT_EQ(qeb_Array::qeb_ObjectsFromRawArray<ModuleModel>(QVariant()), Models());
    EXPECT_EQ(qeb_Array::qeb_ObjectsFromRawArray<ModuleModel>(QVariantList()), Models());
    EXPECT_EQ(qeb_Array::qeb_ObjectsFromRawArray<ModuleModel>(QVariantMap{{"name", "x"}}),
              Models());

    // The dictionary without a name and the plain string are skipped, and the other two keep their
    // order.
    const QVariantList raw{QVariantMap{{"name", "store"}}, QVariantMap{{"id", 3}},
                           QStringLiteral("not a dictionary"), QVariantMap{{"name", "team"}}};
    const auto all = qeb_Array::qeb_ObjectsFromRawArray<ModuleModel>(raw);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ(all->at(0)->name, QStringLiteral("store"));
    EXPECT_EQ(all->at(1)->name, QStringLiteral("team"));

    // The filter gets the finished model and may change it before deciding. "store!" is rejected,
    // while "team!" starts with t and keeps its added mark.
    const auto filtered = qeb_Array::qeb_ObjectsFromRawArray<ModuleModel>(
        raw, [](const std::shared_ptr<ModuleModel>& model) {
            model->name += QStringLiteral("!");
            return model->name.startsWith(u't');
        });
    ASSERT_TRUE(filtered);
    ASSERT_EQ(filtered->size(), 1u);
    EXPECT_EQ(filtered->at(0)->name, QStringLiteral("team!"));

    const auto none = qeb_Array::qeb_ObjectsFromRawArray<ModuleModel>(QVariantList{QVariantMap()});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // The name comes without the namespaces that enclose the class.
    EXPECT_EQ(qeb_Array::qeb_class_name<ModuleModel>(), QStringLiteral("ModuleModel"));
}

} // namespace collectionhelperstest
