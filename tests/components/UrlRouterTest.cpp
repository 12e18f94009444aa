#include "platform/components/UrlRouter.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace urlroutertest {

using platform::UrlRouter;

namespace {

const QString kScheme = QStringLiteral("zurozad.oruzoza");

// A table with one route that records what it was handed and answers `answer`.
struct Recorder {
    QStringList calls;
    QVariantMap last;

    UrlRouter::Handler handler(const QString& name, bool answer = true) {
        return [this, name, answer](const QVariantMap& parameters) {
            calls << name;
            last = parameters;
            return answer;
        };
    }
};

} // namespace

TEST(UrlRouter, MatchesPatternsAgainstHostAndPath) {
    struct Case {
        const char* pattern;
        const char* url;
        bool routed;
        QVariantMap expected; // parameters that must be present
    };
    const std::vector<Case> cases = {
        {"/openBookDetail", "zurozad.oruzoza://openBookDetail?bookId=5", true, {{"bookId", "5"}}},
        {"/openBookDetail", "zurozad.oruzoza://openBookDetail/extra", false, {}},
        {"/openBookDetail", "zurozad.oruzoza://other?bookId=5", false, {}},
        {"/book/:bookId", "zurozad.oruzoza://book/42", true, {{"bookId", "42"}}},
        {"/book/:bookId", "zurozad.oruzoza://book", false, {}},
        // A named part wins over a query item of the same name.
        {"/book/:bookId",
         "zurozad.oruzoza://book/42?bookId=7&x=%E4%B9%A6",
         true,
         {{"bookId", "42"}, {"x", QStringLiteral("书")}}},
        {"/shelf/*",
         "zurozad.oruzoza://shelf/a/b",
         true,
         {{UrlRouter::kWildcardKey, QStringList{"a", "b"}}}},
        {"/shelf/*", "zurozad.oruzoza://shelf", true, {{UrlRouter::kWildcardKey, QStringList{}}}},
        {"/shelf/*", "zurozad.oruzoza://store/a", false, {}},
        {"/", "zurozad.oruzoza://", true, {}},
    };
    for (const Case& c : cases) {
        UrlRouter table(kScheme);
        Recorder recorder;
        table.addRoute(QString::fromUtf8(c.pattern), recorder.handler(QStringLiteral("r")));
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(table.routeURLInTable(url), c.routed) << c.pattern << " " << c.url;
        EXPECT_EQ(table.canRouteURL(url), c.routed) << c.pattern << " " << c.url;
        if (!c.routed) {
            EXPECT_TRUE(recorder.calls.isEmpty());
            continue;
        }
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            EXPECT_EQ(recorder.last.value(it.key()), it.value())
                << c.url << " " << it.key().toStdString();
        }
        EXPECT_EQ(recorder.last.value(UrlRouter::kPatternKey).toString(),
                  QString::fromUtf8(c.pattern));
        EXPECT_EQ(recorder.last.value(UrlRouter::kUrlKey).toUrl(), url);
        EXPECT_EQ(recorder.last.value(UrlRouter::kSchemeKey).toString(), kScheme);
    }
}

TEST(UrlRouter, RawTextKeepsTheHostsLetterCaseForCaptures) {
    UrlRouter table(kScheme);
    Recorder recorder;
    table.addRoute(QStringLiteral("/:action"), recorder.handler(QStringLiteral("r")));
    ASSERT_TRUE(table.routeURLTextInTable(QStringLiteral("zurozad.oruzoza://openBookDetail")));
    EXPECT_EQ(recorder.last.value(QStringLiteral("action")).toString(),
              QStringLiteral("openBookDetail"));
    // A parsed QUrl has lost the case already, so the literal match ignores case.
    ASSERT_TRUE(table.routeURLInTable(QUrl(QStringLiteral("zurozad.oruzoza://openBookDetail"))));
    EXPECT_EQ(recorder.last.value(QStringLiteral("action")).toString(),
              QStringLiteral("openbookdetail"));
}

TEST(UrlRouter, RefusingHandlersPassTheLinkOnByPriorityThenOrder) {
    UrlRouter table(kScheme);
    Recorder recorder;
    table.addRoute(QStringLiteral("/a"), recorder.handler(QStringLiteral("first"), false));
    table.addRoute(QStringLiteral("/:any"), recorder.handler(QStringLiteral("second"), false));
    table.addRoute(QStringLiteral("/a"), recorder.handler(QStringLiteral("urgent"), false), 10);
    table.addRoute(QStringLiteral("/a"), recorder.handler(QStringLiteral("last"), true));
    table.addRoute(QStringLiteral("/a"), recorder.handler(QStringLiteral("never"), true));
    EXPECT_TRUE(table.routeURLInTable(QUrl(QStringLiteral("zurozad.oruzoza://a"))));
    EXPECT_EQ(recorder.calls, (QStringList{"urgent", "first", "second", "last"}));

    recorder.calls.clear();
    table.removeRoute(QStringLiteral("/a"));
    EXPECT_EQ(table.routeCount(), 1);
    EXPECT_FALSE(table.routeURLInTable(QUrl(QStringLiteral("zurozad.oruzoza://a"))));
    EXPECT_EQ(recorder.calls, QStringList{"second"});
    table.removeAllRoutes();
    EXPECT_FALSE(table.canRouteURL(QUrl(QStringLiteral("zurozad.oruzoza://a"))));
}

TEST(UrlRouter, ExtraParametersReachTheHandlerButLinkPartsWin) {
    UrlRouter table(kScheme);
    Recorder recorder;
    table.addRoute(QStringLiteral("/open/:id"), recorder.handler(QStringLiteral("r")));
    ASSERT_TRUE(table.routeURLInTable(QUrl(QStringLiteral("zurozad.oruzoza://open/3")),
                                      {{"source", "app"}, {"id", "9"}}));
    EXPECT_EQ(recorder.last.value(QStringLiteral("source")).toString(), QStringLiteral("app"));
    EXPECT_EQ(recorder.last.value(QStringLiteral("id")).toString(), QStringLiteral("3"));
}

TEST(UrlRouter, SchemeTablesAndGlobalFallback) {
    Recorder recorder;
    UrlRouter& own = UrlRouter::routesForScheme(QStringLiteral("Zurozad.Oruzoza"));
    EXPECT_EQ(&own, &UrlRouter::routesForScheme(kScheme));
    own.addRoute(QStringLiteral("/openBookDetail"), recorder.handler(QStringLiteral("own")));
    UrlRouter::globalRoutes().addRoute(QStringLiteral("/help"),
                                       recorder.handler(QStringLiteral("global")));

    EXPECT_TRUE(UrlRouter::routeURL(QUrl(QStringLiteral("zurozad.oruzoza://openBookDetail"))));
    EXPECT_FALSE(UrlRouter::routeURL(QUrl(QStringLiteral("zurozad.oruzoza://help"))));
    own.setShouldFallbackToGlobalRoutes(true);
    EXPECT_TRUE(UrlRouter::routeURLText(QStringLiteral("zurozad.oruzoza://help")));
    // Another scheme's table is separate.
    EXPECT_FALSE(UrlRouter::routeURL(QUrl(QStringLiteral("other://openBookDetail"))));
    EXPECT_EQ(recorder.calls, (QStringList{"own", "global"}));
}

TEST(UrlRouter, HandlerMayChangeTheTableWhileRouting) {
    UrlRouter table(kScheme);
    int calls = 0;
    table.addRoute(QStringLiteral("/a"), [&](const QVariantMap&) {
        ++calls;
        table.removeAllRoutes();
        table.addRoute(QStringLiteral("/a"), [](const QVariantMap&) { return true; });
        return false;
    });
    table.addRoute(QStringLiteral("/a"), [&](const QVariantMap&) {
        ++calls;
        return true;
    });
    EXPECT_TRUE(table.routeURLInTable(QUrl(QStringLiteral("zurozad.oruzoza://a"))));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(table.routeCount(), 1);
}

TEST(UrlRouter, InvalidLinksRouteNowhere) {
    UrlRouter table(kScheme);
    table.addRoute(QStringLiteral("/*"), [](const QVariantMap&) { return true; });
    EXPECT_FALSE(table.routeURLInTable(QUrl()));
    EXPECT_FALSE(table.routeURLTextInTable(QStringLiteral("http://exa mple.com:x/")));
}

} // namespace urlroutertest
