// The store's frame: the seeded top modules and modules, each module's content by its type,
// the banners that take every route the app knows, the drawn pictures, the hooks that replace
// the frame or a module's reply, and the parameters both calls refuse.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <algorithm>

namespace storeframeapitest {

using namespace storeservertest;

namespace {

// Reads each byte as one Latin-1 character, so it suits ASCII names only. Chinese text has to go
// through QString::fromUtf8, as in the check on the first top module's name, or it would come out
// as one wrong character per byte.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The helpers build on each other: modules() flattens the lists that themes() fetches, and
// banners() asks child() about each of those modules. Nothing is kept between calls, so a helper
// called after a hook sees that hook's effect.
class StoreFrameApiTest : public StoreServerTest {
protected:
    // Uses EXPECT because a gtest ASSERT can't stand in a function that returns a value. A refused
    // frame is recorded as a failure and the caller still gets a list, perhaps an empty one, so
    // callers that index into it assert its size first.
    static QVariantList themes() {
        const Answer answer = getFunctionBody(key("getMainThemeInfo"), {{key("sysId"), 2}});
        EXPECT_EQ(answer.code(), key("0")) << answer.body.toStdString();
        return answer.json.value(key("mainThemeList")).toList();
    }
    static QVariantList modules() {
        // Keeps the order of the frame and filters nothing: modules with a type outside 1 to 10 or
        // with status 0 are in the result, and callers sort them out.
        QVariantList all;
        for (const QVariant& theme : themes()) {
            all += theme.toMap().value(key("modules")).toList();
        }
        return all;
    }
    // Hands back the whole answer, so tests can look at a refusal's code as well as at the
    // content.
    static Answer child(qint64 id, qint64 type) {
        return getFunctionBody(key("getModuleChildInfo"),
                               {{key("id"), id}, {key("moduleType"), type}});
    }
    // Asks for the content of every module, whatever its type. A reply without moduleLinkChildList
    // adds nothing, because an absent key reads as an invalid QVariant and toList() of that is
    // empty. The price is one request for the frame and one for each module.
    static QVariantList banners() {
        QVariantList all;
        for (const QVariant& module : modules()) {
            const QVariantMap m = module.toMap();
            all += child(m.value(key("id")).toLongLong(), m.value(key("moduleType")).toLongLong())
                       .json.value(key("moduleLinkChildList"))
                       .toList();
        }
        return all;
    }
    // The slash must go: tests cut this prefix off a full address and pass the rest to get(). With
    // the slash kept in the prefix, "/store/picture" would arrive as "store/picture".
    static QString origin() { return server().httpUrl().toString(QUrl::StripTrailingSlash); }
};

TEST_F(StoreFrameApiTest, TheFrameHasTheSegmentsAndEveryModuleType) {
    const QVariantList list = themes();
    // Stops the test here on a shorter list, since the positions 0, 3 and 4 read below would be
    // out of bounds.
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.at(0).toMap().value(key("showName")).toString(), QString::fromUtf8("精选"));
    // A hidden top module is still sent and counted among the five; it is isShow that keeps it out
    // of view. A missing isShow would read as false too.
    EXPECT_FALSE(list.at(4).toMap().value(key("isShow")).toBool());
    const QVariantList category = list.at(3).toMap().value(key("modules")).toList();
    EXPECT_EQ(category.front().toMap().value(key("moduleType")).toLongLong(), 9);
    QSet<qint64> types;
    int dropped = 0;
    for (const QVariant& module : modules()) {
        const QVariantMap m = module.toMap();
        // The frame only names its modules. Their content comes from getModuleChildInfo, one
        // request per module.
        EXPECT_FALSE(m.contains(key("content")));
        const qint64 type = m.value(key("moduleType")).toLongLong();
        // Both conditions must hold: type 5 with status 0 is dropped, and so is type 11 with
        // status 1. A missing field reads as 0 and drops the module as well.
        if (type >= 1 && type <= 10 && m.value(key("status")).toLongLong() == 1) {
            types.insert(type);
        } else {
            ++dropped;
        }
    }
    // Only the values 1 to 10 can enter the set, so a size of ten means that each type has at
    // least one active module.
    EXPECT_EQ(types.size(), 10);
    EXPECT_EQ(dropped, 3); // types 0 and 11, and a module whose status is 0
}

TEST_F(StoreFrameApiTest, EveryModuleAnswersItsContentByType) {
    for (const QVariant& module : modules()) {
        const QVariantMap m = module.toMap();
        const qint64 id = m.value(key("id")).toLongLong();
        const qint64 type = m.value(key("moduleType")).toLongLong();
        // Looks at the type alone, so a module with status 0 and a type in range must answer its
        // content too.
        if (type < 1 || type > 10) {
            continue;
        }
        // Adds the module's id to each failure below, which would otherwise not tell which turn of
        // the loop it came from.
        SCOPED_TRACE(id);
        const Answer answer = child(id, type);
        ASSERT_EQ(answer.code(), key("0")) << answer.body.toStdString();
        if (type == 1 || type == 2 || type == 7) {
            EXPECT_FALSE(answer.json.value(key("moduleLinkChildList")).toList().isEmpty());
        } else if (type == 3 || type == 4) {
            const QVariantList tags = answer.json.value(key("moduleChildList")).toList();
            ASSERT_FALSE(tags.isEmpty());
            for (const QVariant& tag : tags) {
                EXPECT_GT(tag.toMap().value(key("childTypeId")).toLongLong(), 0);
                // Picture addresses must be absolute and lead back to the server under test.
                EXPECT_TRUE(
                    tag.toMap().value(key("picAddress2All")).toString().startsWith(origin()));
            }
        } else if (type != 9) {
            // Types 5, 6, 8 and 10 get here, the ones that carry books. Type 9 is left out because
            // it has no book list, which the next test checks on module 401.
            const QVariantMap info = answer.json.value(key("moduleBookChild")).toMap();
            const QVariantList books = answer.json.value(key("resultList")).toList();
            EXPECT_GT(info.value(key("id")).toLongLong(), 0);
            EXPECT_FALSE(books.isEmpty());
            EXPECT_EQ(books.size(), info.value(key("showNum")).toLongLong());
            // showNum fixes how many books the module sends, while amount counts the list behind
            // it and may be larger, so only a lower bound holds.
            EXPECT_GE(answer.json.value(key("amount")).toLongLong(), books.size());
            EXPECT_GT(answer.json.value(key("currentTime")).toLongLong(), 0);
        }
    }
}

TEST_F(StoreFrameApiTest, TheSeededSetsAreThoseTheAppsPagesNeed) {
    // The module ids and sizes in this test are written out, so a change to the seeded modules has
    // to be repeated here.
    const QVariantList books = child(106, 5).json.value(key("resultList")).toList();
    EXPECT_EQ(books.size(), 7);
    const Answer special = child(107, 10);
    // Both times come from the same reply, so the clock of the test and the delay of the request
    // play no part in the difference.
    const qint64 left = special.json.value(key("endTime")).toLongLong() -
                        special.json.value(key("currentTime")).toLongLong();
    // In milliseconds: 2 * 24 * 3600 * 1000 = 172,800,000.
    constexpr qint64 kTwoDays = 2LL * 24 * 3600 * 1000;
    // The time left must be above 169,200,000 ms and at most 172,800,000 ms. The hour of slack
    // leaves room for an end time that was fixed a while before the request.
    EXPECT_GT(left, kTwoDays - 3600 * 1000);
    EXPECT_LE(left, kTwoDays);
    EXPECT_TRUE(special.json.value(key("moduleBookChild"))
                    .toMap()
                    .value(key("showInfo"))
                    .toString()
                    .contains(u"countdown"));
    EXPECT_EQ(child(108, 8)
                  .json.value(key("moduleBookChild"))
                  .toMap()
                  .value(key("showType"))
                  .toLongLong(),
              2);
    EXPECT_EQ(child(301, 3).json.value(key("moduleChildList")).toList().size(), 3);
    EXPECT_EQ(child(109, 6).code(), key("0"));
    EXPECT_EQ(child(110, 6).code(), key("0"));
    // True for an absent or null resultList. An empty list is not null and would fail here.
    EXPECT_TRUE(child(401, 9).json.value(key("resultList")).isNull());
}

TEST_F(StoreFrameApiTest, BannersTakeEveryRouteOfTheApp) {
    QSet<qint64> routes;
    QSet<qint64> deviceCodes;
    QStringList links;
    // One pass over the banners raises these flags and fills the sets. The checks after the loop
    // therefore ask for at least one banner of each kind, not that all banners are alike.
    bool listFromChild = false;
    bool listFromItself = false;
    bool listMissing = false;
    bool unnamed = false;
    for (const QVariant& item : banners()) {
        const QVariantMap banner = item.toMap();
        // A banner without rtype reads as 0 and counts as route 0.
        const qint64 route = banner.value(key("rtype")).toLongLong();
        const qint64 relate = banner.value(key("relateType")).toLongLong();
        routes.insert(route);
        links.append(banner.value(key("relateLink")).toString());
        for (const QVariant& resource : banner.value(key("advResourceList")).toList()) {
            deviceCodes.insert(resource.toMap().value(key("type")).toLongLong());
            EXPECT_TRUE(resource.toMap().value(key("addressAll")).toString().startsWith(origin()));
        }
        // Asks for the key and not its value, so an empty moduleBookChild still counts as present.
        const bool hasChild = banner.contains(key("moduleBookChild"));
        // Sorts the banners of routes 5 and 6 by where their list comes from. Route 5 with
        // relateType 1 sets listFromChild when a child is present and listFromItself when it is
        // not; relateType 0 without a child sets listMissing; relateType 2 sets none of the three.
        listFromChild |= (route == 5 || route == 6) && relate != 2 && hasChild;
        listFromItself |= (route == 5 || route == 6) && (relate == 1 || relate == 3) && !hasChild;
        listMissing |=
            (route == 5 || route == 6) && relate != 2 && relate != 1 && relate != 3 && !hasChild;
        unnamed |= route == 4 && !banner.value(key("isShow")).toBool();
    }
    for (qint64 route = 0; route <= 7; ++route) {
        EXPECT_TRUE(routes.contains(route)) << route;
    }
    // Compares whole sets, so a resource of a fourth type fails as surely as a missing one. A
    // resource without a type would add 0.
    EXPECT_EQ(deviceCodes, (QSet<qint64>{1, 2, 3}));
    EXPECT_TRUE(listFromChild);
    EXPECT_TRUE(listFromItself);
    EXPECT_TRUE(listMissing);
    EXPECT_TRUE(unnamed);
    // The parameter is auto because each lambda below has a type of its own.
    const auto any = [&](auto test) { return std::any_of(links.begin(), links.end(), test); };
    EXPECT_TRUE(any([](const QString& l) { return l.contains(u"type=sendbook"); }));
    EXPECT_TRUE(any([](const QString& l) { return l.contains(u"type=oneClickBuy"); }));
    EXPECT_TRUE(
        any([&](const QString& l) { return l.startsWith(origin() + u"/activity/luckyDraw"); }));
    // These three want links of awkward shape: a leading space with a fragment, an empty fragment
    // at the end, and two "#" signs. Without them the trimming and cutting in the loop below would
    // go untried.
    EXPECT_TRUE(any([](const QString& l) { return l.startsWith(u' ') && l.contains(u'#'); }));
    EXPECT_TRUE(any([](const QString& l) { return l.endsWith(u'#'); }));
    EXPECT_TRUE(any([](const QString& l) { return l.count(u'#') == 2; }));
    // Every web page a banner names is served.
    for (QString link : links) {
        // Works on a copy of the link. Trimming drops the leading space and section() keeps what
        // stands before the first "#", so " /a#b#c" becomes "/a". A fragment is for the client and
        // is not part of what a server is asked.
        link = link.trimmed().section(u'#', 0, 0);
        // Links that lead elsewhere, and empty ones, are passed over, so the test sends no request
        // beyond its own server.
        if (link.startsWith(origin())) {
            EXPECT_EQ(get(link.mid(origin().size()).toUtf8()).status, 200) << link.toStdString();
        }
    }
}

TEST_F(StoreFrameApiTest, PicturesAreDrawnAtThreeScales) {
    const QVariantMap tag =
        child(103, 3).json.value(key("moduleChildList")).toList().front().toMap();
    const QVariantMap banner =
        child(102, 1).json.value(key("moduleLinkChildList")).toList().front().toMap();
    struct Case {
        QString address;
        QSize size;
    };
    // The addresses are taken from the modules' replies, which ties those replies to the pictures
    // served. The plain name is scale 1, the 2 and 3 in the others multiply it: 48 x 3 = 144, and
    // 375 x 225 doubled is 750 x 450.
    const Case cases[] = {
        {tag.value(key("picAddressAll")).toString(), {48, 48}},
        {tag.value(key("picAddress3All")).toString(), {144, 144}},
        {banner.value(key("picAddressAll")).toString(), {375, 225}},
        {banner.value(key("picAddress2All")).toString(), {750, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        for (int round = 0; round < 2; ++round) { // drawn, then kept
            const Answer answer = get(c.address.mid(origin().size()).toUtf8());
            ASSERT_EQ(answer.status, 200);
            // Bytes that are no readable picture give a null image of size 0 x 0, so comparing
            // sizes also proves that the body decodes.
            EXPECT_EQ(QImage::fromData(answer.body).size(), c.size);
        }
    }
    // Each request has one thing wrong: a kind that is not drawn, a scale past three, and no text.
    EXPECT_EQ(get("/store/picture?kind=poster&text=x&scale=1").status, 404);
    EXPECT_EQ(get("/store/picture?kind=tag&text=x&scale=4").status, 404);
    EXPECT_EQ(get("/store/picture?kind=tag&scale=1").status, 404);
}

TEST_F(StoreFrameApiTest, PicturesDrawnAheadAnswerTheirRequests) {
    const auto drawn = server().drawStorePictures();
    ASSERT_TRUE(drawn.ok()) << drawn.body.toStdString();
    EXPECT_GT(drawn.json.value(key("pictures")).toLongLong(), 0);
    EXPECT_GT(drawn.json.value(key("covers")).toLongLong(), 0);
    const QDir kept(server().dataFolder() + QStringLiteral("/pictures"));
    // A lambda, so that exactly the same count is taken before and after the requests.
    const auto keptCount = [&] {
        return kept.entryList({QStringLiteral("*.png")}, QDir::Files).size();
    };
    const qsizetype before = keptCount();
    // With nothing kept, the comparison at the end could hold as 0 == 0 and prove nothing.
    ASSERT_GT(before, 0);
    // The frame's pictures are kept under the names their requests look for: none is drawn
    // again.
    const QVariantMap banner =
        child(102, 1).json.value(key("moduleLinkChildList")).toList().front().toMap();
    for (const char* scale : {"picAddressAll", "picAddress2All", "picAddress3All"}) {
        const Answer answer =
            get(banner.value(key(scale)).toString().mid(origin().size()).toUtf8());
        ASSERT_EQ(answer.status, 200) << scale;
        EXPECT_FALSE(QImage::fromData(answer.body).isNull()) << scale;
    }
    // A request that missed its kept picture and stored a new one under another name would raise
    // the count.
    EXPECT_EQ(keptCount(), before);
}

TEST_F(StoreFrameApiTest, HooksReplaceTheFrameAndAModuleUntilCleared) {
    // The server puts its own address in place of {origin}, which a fixed reply could not know in
    // advance; showName shows the result.
    ASSERT_TRUE(server().setStoreFrame(
        QByteArray(R"({"mainThemeList": [{"id": 9, "showName": "{origin}", "isShow": true}]})")));
    QVariantList list = themes();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.front().toMap().value(key("showName")).toString(), origin());
    // Replaces the earlier reply without clearing it first. A code inside the JSON is passed on,
    // so a hook can also play a refusal.
    ASSERT_TRUE(server().setStoreFrame(QByteArray(R"({"code": "3", "message": "x"})")));
    // Asked directly, since themes() expects code 0 and would record a failure.
    EXPECT_EQ(getFunctionBody(key("getMainThemeInfo"), {}).code(), key("3"));
    ASSERT_TRUE(server().setStoreFrame(std::nullopt));
    EXPECT_EQ(themes().size(), 5);

    ASSERT_TRUE(server().setStoreModuleReply(106, QByteArray(R"({"resultList": []})")));
    // 999 is no module of the store, as the code 2 at the end shows, yet a set reply makes it
    // answer.
    ASSERT_TRUE(server().setStoreModuleReply(999, QByteArray(R"({"moduleChildList": []})")));
    EXPECT_TRUE(child(106, 5).json.value(key("resultList")).toList().isEmpty());
    // The reply that was set has no code of its own, and the answer still carries 0.
    EXPECT_EQ(child(999, 3).code(), key("0"));
    EXPECT_EQ(child(107, 10).json.value(key("resultList")).toList().size(), 8);
    // Clears module 106 alone: it shows its seven books again while 999 keeps its reply.
    ASSERT_TRUE(server().setStoreModuleReply(106, std::nullopt));
    EXPECT_EQ(child(106, 5).json.value(key("resultList")).toList().size(), 7);
    EXPECT_EQ(child(999, 3).code(), key("0"));
    // Without an id the DELETE clears the module replies that are left, so 999 is unknown again.
    ASSERT_TRUE(server().hook("DELETE", QStringLiteral("/store/module")).ok());
    EXPECT_EQ(child(999, 3).code(), key("2"));
}

TEST_F(StoreFrameApiTest, BadInputIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        const char* function;
        QVariantMap body;
    };
    // Each case spoils one parameter. "1x" shows that leading digits are not enough for a number,
    // and 0 that a number alone is not enough for an id.
    const Case cases[] = {
        {"id not a number", "getModuleChildInfo", {{key("id"), key("1x")}, {key("moduleType"), 5}}},
        {"id 0", "getModuleChildInfo", {{key("id"), 0}, {key("moduleType"), 5}}},
        {"no id", "getModuleChildInfo", {{key("moduleType"), 5}}},
        {"no type", "getModuleChildInfo", {{key("id"), 106}}},
        {"type a text", "getModuleChildInfo", {{key("id"), 106}, {key("moduleType"), key("five")}}},
        {"system a text", "getMainThemeInfo", {{key("sysId"), key("two")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getFunctionBody(key(c.function), c.body).code(), key("1"));
    }
    // An array is valid JSON but no object, "{" does not parse, and the last has no reply field at
    // all.
    const testsupport::StoreServer::Fields badHooks[] = {
        {{key("reply"), key("[1]")}},
        {{key("reply"), key("{")}},
        {},
    };
    for (const auto& fields : badHooks) {
        EXPECT_EQ(server()
                      .hook("POST", QStringLiteral("/store/frame"), fields)
                      .json.value(key("code"))
                      .toString(),
                  key("1"));
        auto moduleFields = fields;
        // The id is a good one, so the refusal can only be due to the reply.
        moduleFields.append({key("id"), key("106")});
        EXPECT_EQ(server()
                      .hook("POST", QStringLiteral("/store/module"), moduleFields)
                      .json.value(key("code"))
                      .toString(),
                  key("1"));
    }
    // The other way round: a good reply with an id that is no number.
    EXPECT_EQ(server()
                  .hook("POST", QStringLiteral("/store/module"),
                        {{key("id"), key("x")}, {key("reply"), key("{}")}})
                  .json.value(key("code"))
                  .toString(),
              key("1"));
    // The frame and module 106 answer as before, so nothing of a refused hook was kept. The last
    // check tells the codes apart: 1 for a malformed parameter, 2 for a well-formed id that no
    // module has.
    EXPECT_EQ(themes().size(), 5);
    EXPECT_EQ(child(106, 5).json.value(key("resultList")).toList().size(), 7);
    EXPECT_EQ(child(123456, 5).code(), key("2"));
}

} // namespace

} // namespace storeframeapitest
