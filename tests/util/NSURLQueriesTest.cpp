#include "src/util/NSURLQueries.h"
#include "src/util/ZOZuruScheme.h"

#include <gtest/gtest.h>

namespace nsurlqueriestest {

TEST(NSURLQueries, ReadsQueries) {
    const struct {
        const char* url;
        QVariantMap expected;
    } cases[] = {
        {"http://x/p?a=1&b=&=3&c=x%3Dy",
         {{QStringLiteral("a"), QStringLiteral("1")},
          {QStringLiteral("c"), QStringLiteral("x=y")}}},
        {"http://x/p?k=%E4%B8%AD&k=later&bad=%FF",
         {{QStringLiteral("k"), QStringLiteral("later")}}},
        {"http://x/p?name=a=b", {{QStringLiteral("name"), QStringLiteral("a=b")}}},
        {"http://x/p", {}},
        // Without a query the whole text is read.
        {"zozuru:a=1&bookId=12",
         {{QStringLiteral("zozuru:a"), QStringLiteral("1")},
          {QStringLiteral("bookId"), QStringLiteral("12")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(NSURLQueries::qeb_urlQueries(QUrl(QString::fromLatin1(c.url))), c.expected);
    }
}

TEST(NSURLQueries, AppendsQueries) {
    const QVariantMap parameters{{QStringLiteral("uuid"), QStringLiteral("ab cd")},
                                 {QStringLiteral("screen"), QStringLiteral("1334*750")},
                                 {QStringLiteral("model"), QStringLiteral("张的 iPhone")}};
    const struct {
        const char* url;
        QVariantMap query;
        const char* expected;
    } cases[] = {
        {"http://x/p", {}, "http://x/p"},
        {"http://x/p", parameters,
         "http://x/p?model=%E5%BC%A0%E7%9A%84%20iPhone&screen=1334*750&uuid=ab%20cd"},
        {"http://x/p?x=1", {{QStringLiteral("a"), 2}}, "http://x/p?x=1&a=2"},
        {"http://x/p?", {{QStringLiteral("a"), 2}}, "http://x/p?a=2"},
        // A fragment stays a fragment.
        {"http://x/p#top", {{QStringLiteral("a"), 2}}, "http://x/p?a=2#top"},
        {"http://x/p", {{QStringLiteral("q"), QStringLiteral("50%#1")}}, "http://x/p?q=50%25%231"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url =
            NSURLQueries::qeb_URLByAppendQuery(QUrl(QString::fromLatin1(c.url)), c.query);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
    }
    // What is appended reads back.
    const QUrl appended =
        NSURLQueries::qeb_URLByAppendQuery(QUrl(QStringLiteral("http://x/p")), parameters);
    EXPECT_EQ(NSURLQueries::qeb_urlQueries(appended), parameters);
}

TEST(ZOZuruScheme, BookLinks) {
    EXPECT_TRUE(ZOZuruScheme::urlTypeForAppLauch(QUrl(QStringLiteral("zozuru://books/123"))));
    EXPECT_TRUE(ZOZuruScheme::urlTypeForAppLauch(QUrl(QStringLiteral("zozuru://booksdetail/9"))));
    EXPECT_FALSE(ZOZuruScheme::urlTypeForAppLauch(QUrl(QStringLiteral("zozuru://store/books"))));
    EXPECT_FALSE(ZOZuruScheme::urlTypeForAppLauch(QUrl()));
}

} // namespace nsurlqueriestest
