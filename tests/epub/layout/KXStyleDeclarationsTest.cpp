/*
 * Compares KXStyleDeclarations with the plain map it is built from. For several sets of
 * declarations it asks for every name in a fixed list, declared or not, and expects the same
 * presence and value as the map gives. The map is the reference, so a lookup that finds too much
 * fails just as one that finds too little.
 */
#include "epub/layout/KXStyleDeclarations.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace kxstyledeclarationstest {

namespace {

// Names an element asks for, declared or not, of many lengths and first and last letters.
const QStringList kNames = {
    QStringLiteral("color"),
    QStringLiteral("font-size"),
    QStringLiteral("font-family"),
    QStringLiteral("font-style"),
    QStringLiteral("font-weight"),
    QStringLiteral("font-variant"),
    QStringLiteral("margin"),
    QStringLiteral("margin-top"),
    QStringLiteral("margin-bottom"),
    QStringLiteral("margin-left"),
    QStringLiteral("margin-right"),
    QStringLiteral("padding"),
    QStringLiteral("border"),
    QStringLiteral("border-top-width"),
    QStringLiteral("text-indent"),
    QStringLiteral("text-align"),
    QStringLiteral("line-height"),
    QStringLiteral("display"),
    QStringLiteral("float"),
    QStringLiteral("clear"),
    QStringLiteral("width"),
    QStringLiteral("height"),
    QStringLiteral("before:content"),
    QStringLiteral("-webkit-margin-before"),
    QStringLiteral("rx-background-img"),
    QStringLiteral("white-space"),
    QStringLiteral("x"),
    QString(),
};

} // namespace

TEST(KXStyleDeclarations, AnswersExactlyAsTheDeclarationsDo) {
    struct Case {
        const char* name;
        QVariantMap declarations;
    };
    // Every value contains its own name, so a lookup that lands on another name's entry shows up
    // as a wrong value.
    QVariantMap every;
    for (const QString& name : kNames) {
        every.insert(name, QString(name + QStringLiteral("-value")));
    }
    // "margin-tip" has the ten letters, the first and the last letter of "margin-top", so only
    // comparing the whole name tells them apart. "colour" shares its ends with "color" but is one
    // letter longer.
    const QVariantMap sameShape{{QStringLiteral("margin-tip"), QStringLiteral("1em")},
                                {QStringLiteral("colour"), QStringLiteral("red")}};
    const Case cases[] = {
        {"nothing declared", {}},
        {"a few declared",
         {{QStringLiteral("color"), QStringLiteral("red")},
          {QStringLiteral("margin-top"), QStringLiteral("1em")},
          {QStringLiteral("display"), QStringLiteral("block")}}},
        {"every name declared", every},
        // Names of the same length and ends as asked ones, which must still not be found.
        {"look-alike names", sameShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KXStyleDeclarations styles(c.declarations);
        EXPECT_EQ(styles.isEmpty(), c.declarations.isEmpty());
        for (const QString& name : kNames) {
            EXPECT_EQ(styles.contains(name), c.declarations.contains(name)) << name.toStdString();
            // A name that isn't declared has to give the same invalid QVariant that QVariantMap
            // returns for a missing key, so this line matters for absent names as well.
            EXPECT_EQ(styles.value(name), c.declarations.value(name)) << name.toStdString();
        }
    }
}

} // namespace kxstyledeclarationstest
