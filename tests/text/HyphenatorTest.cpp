#include "platform/text/Hyphenator.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

namespace hyphenatortest {

using namespace platform;

namespace {
const QString kEnglish = QStringLiteral("en_US");
}

TEST(Hyphenator, FindsThePointsOfEnglishWords) {
    struct Case {
        QString word;
        std::vector<qsizetype> points;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("hyphenation"), {2, 6}},         // hy-phen-ation
        {QStringLiteral("Typesetting"), {4, 7}},         // Type-set-ting
        {QStringLiteral("extraordinary"), {2, 5, 7, 9}}, // ex-tra-or-di-nary
        {QStringLiteral("cat"), {}},                     // too short to hyphenate
        {QStringLiteral("a"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hyphenator::hyphenationPoints(c.word, kEnglish), c.points)
            << c.word.toStdString();
    }
}

TEST(Hyphenator, InsertsAMarkerAtEveryPoint) {
    const QString soft = Hyphenator::softHyphen();
    EXPECT_EQ(soft, QString(QChar(0x00AD)));
    EXPECT_EQ(Hyphenator::hyphenate(QStringLiteral("hyphenation, typesetting!"), kEnglish),
              QStringLiteral("hy") + soft + QStringLiteral("phen") + soft +
                  QStringLiteral("ation, type") + soft + QStringLiteral("set") + soft +
                  QStringLiteral("ting!"));
    // The marker the page layout splits on: a soft hyphen followed by "-".
    const QString marker = soft + QStringLiteral("-");
    EXPECT_EQ(Hyphenator::hyphenate(QStringLiteral("hyphenation"), kEnglish, marker)
                  .split(QLatin1Char('-')),
              (QStringList{QStringLiteral("hy") + soft, QStringLiteral("phen") + soft,
                           QStringLiteral("ation")}));
    // Text without words stays as it is.
    EXPECT_EQ(Hyphenator::hyphenate(QStringLiteral("12, 345."), kEnglish),
              QStringLiteral("12, 345."));
}

TEST(Hyphenator, LocalesFollowTheDictionaryNames) {
    EXPECT_TRUE(Hyphenator::hasDictionary(kEnglish));
    EXPECT_TRUE(Hyphenator::hasDictionary(QStringLiteral("en-US")));
    // "en_GB" has no dictionary of its own here; the language's "hyph_en" is used.
    EXPECT_TRUE(Hyphenator::hasDictionary(QStringLiteral("en_GB")));
    EXPECT_FALSE(Hyphenator::hasDictionary(QStringLiteral("xx_YY")));
    EXPECT_FALSE(Hyphenator::hasDictionary(QString()));
    EXPECT_EQ(Hyphenator::hyphenate(QStringLiteral("hyphenation"), QStringLiteral("xx_YY")),
              QStringLiteral("hyphenation"));
    EXPECT_TRUE(
        Hyphenator::hyphenationPoints(QStringLiteral("hyphenation"), QStringLiteral("xx")).empty());
    // A locale that tries to leave the dictionary folders finds nothing.
    EXPECT_FALSE(Hyphenator::hasDictionary(QStringLiteral("../../etc/passwd")));
}

} // namespace hyphenatortest
