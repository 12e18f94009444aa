// The reading room's module models: parsing, the content request of each kind against the store
// server's enterprise modules, the fall-through of kinds, failures, cancellation, the join of a
// sub-module's item, and the server's membership rules for the two functions.

#include "src/data/BookModel.h"
#include "src/enterprise/ToB_LCatalog.h"
#include "src/enterprise/store/ToB_LBanner.h"
#include "src/enterprise/store/ToB_LBookModel.h"
#include "src/enterprise/store/ToB_LHeadLine.h"
#include "src/enterprise/store/ToB_LModule.h"
#include "src/enterprise/store/ToB_LReadStatistic.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/store/BSBanner.h"

#include "tests/enterprise/room/RoomTestSupport.h"

namespace enterprisemodulestest {

using namespace roomtest;

// The cell class names of a module's contents, in order.
QStringList cellNames(const ToB_LModule& module) {
    QStringList names;
    for (const auto& content : module.cellContents()) {
        names << content->cellClassName();
    }
    return names;
}

// No fixture is needed here: the models are built straight from literal dictionaries, without a
// reply from the server. Each result is asserted before its getters are read, so a model that was
// not built ends the test at that point instead of being dereferenced.
TEST(EnterpriseModels, ElementModelsReadTheirKeys) {
    // The id comes as the text "42" and has to read as the number 42, while paperBookId comes as a
    // plain number. The ebook prefix of the keys is gone in the getters: ebookId is read through
    // bookID() and ebookName through title().
    const auto book = ToB_LBookModel::modelWithDictionary(
        {{QStringLiteral("ebookId"), QStringLiteral("42")},
         {QStringLiteral("ebookName"), QStringLiteral("围城")},
         {QStringLiteral("summary"), QStringLiteral("一部小说")},
         {QStringLiteral("imageUrl"), QStringLiteral("https://x/c.png")},
         {QStringLiteral("author"), QStringLiteral("钱锺书")},
         {QStringLiteral("paperBookId"), 7},
         {QStringLiteral("isEBook"), true},
         // Where a book lives on this device never comes from a reply.
         {QStringLiteral("filePath"), QStringLiteral("/etc/passwd")},
         {QStringLiteral("bookSource"), 2}});
    ASSERT_TRUE(book);
    EXPECT_EQ(book->bookID(), 42);
    EXPECT_EQ(book->title(), QStringLiteral("围城"));
    EXPECT_EQ(book->bookDescription(), QStringLiteral("一部小说"));
    EXPECT_EQ(book->coverURL(), QStringLiteral("https://x/c.png"));
    // The dictionary has a single imageUrl, and it fills both the normal and the large cover.
    EXPECT_EQ(book->largeCoverURL(), QStringLiteral("https://x/c.png"));
    EXPECT_EQ(book->author(), QStringLiteral("钱锺书"));
    EXPECT_EQ(book->paperBookId(), 7);
    EXPECT_TRUE(book->isEBook());
    EXPECT_TRUE(book->filePath().isEmpty());
    EXPECT_EQ(book->bookSource(), 0);

    // The statistics flatten two nested dictionaries into one model. For example
    // topReadBook.ebookId "9" becomes ebookId() 9, and topReader.realname becomes readerName().
    // The total is again a number sent as text.
    const auto statistic = ToB_LReadStatistic::modelWithDictionary(
        {{QStringLiteral("totalHours"), QStringLiteral("12")},
         {QStringLiteral("topReadBook"),
          QVariantMap{{QStringLiteral("ebookId"), QStringLiteral("9")},
                      {QStringLiteral("ebookName"), QStringLiteral("书")},
                      {QStringLiteral("logo"), QStringLiteral("https://x/l.png")}}},
         {QStringLiteral("topReader"),
          QVariantMap{{QStringLiteral("realname"), QStringLiteral("甲")},
                      {QStringLiteral("headPic"), QStringLiteral("https://x/h.png")}}}});
    ASSERT_TRUE(statistic);
    EXPECT_EQ(statistic->totalHours(), 12);
    EXPECT_EQ(statistic->ebookId(), 9);
    EXPECT_EQ(statistic->topReadBookName(), QStringLiteral("书"));
    EXPECT_EQ(statistic->topReadBookCoverUrl(), QStringLiteral("https://x/l.png"));
    EXPECT_EQ(statistic->readerName(), QStringLiteral("甲"));
    EXPECT_EQ(statistic->readerHeadPic(), QStringLiteral("https://x/h.png"));
    // Missing dictionaries read 0 and empty.
    const auto bare = ToB_LReadStatistic::modelWithDictionary({});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->ebookId(), 0);
    EXPECT_TRUE(bare->readerName().isEmpty());

    const auto banner = ToB_LBanner::modelWithDictionary(
        {{QStringLiteral("imageUrl"), QStringLiteral("https://x/b.png")},
         {QStringLiteral("detailUrl"), QStringLiteral("https://x/page")}});
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->imgUri(), QStringLiteral("https://x/b.png"));
    EXPECT_EQ(banner->relateLink(), QStringLiteral("https://x/page"));
    // The enterprise banner converts itself to the public store's banner type. Picture, link and
    // sid are carried over unchanged, and the relate type is set to the web kind, which the
    // dictionary above did not mention.
    const auto storeBanner = banner->storeBanner();
    EXPECT_EQ(storeBanner->imgUri(), banner->imgUri());
    EXPECT_EQ(storeBanner->relateLink(), banner->relateLink());
    EXPECT_EQ(storeBanner->sid(), banner->sid());
    EXPECT_EQ(storeBanner->relateType(), BSBanner::kRelateTypeWeb);

    // A notice sends its text under title, but the model gives it back through description().
    const auto headLine =
        ToB_LHeadLine::modelWithDictionary({{QStringLiteral("title"), QStringLiteral("通知")}});
    ASSERT_TRUE(headLine);
    EXPECT_EQ(headLine->description(), QStringLiteral("通知"));

    // A yn of 1 marks a module as withdrawn. The model is still built and keeps its id, so leaving
    // it out of the room is up to whoever reads isInvalid().
    const auto withdrawn = ToB_LModule::modelWithDictionary(
        {{QStringLiteral("moduleId"), 5}, {QStringLiteral("yn"), 1}});
    ASSERT_TRUE(withdrawn);
    EXPECT_TRUE(withdrawn->isInvalid());
    EXPECT_EQ(withdrawn->moduleId(), 5);
}

// Adds two helpers to the room's fixture: make() builds a module by hand, without the module list,
// and fetch() runs one content request to its end. The tests pair them with setData() or fault(),
// which have to come before the fetch they are meant to affect.
class EnterpriseModules : public RoomTest {
protected:
    // A module of that kind and name, fetched; false when no completion came.
    bool fetch(const std::shared_ptr<ToB_LModule>& module) {
        // The completion runs for a failed request as well, so a true result says only that the
        // fetch ended. Tests that care about the outcome look at fetchContentFailed() themselves.
        int completions = 0;
        module->fetchContentComplete([&completions](const auto&) { ++completions; });
        // The flag has to be up as soon as the call returns, before any reply can have been
        // handled.
        EXPECT_TRUE(module->isFetchingContent());
        const bool done = waitFor([&] { return completions > 0; });
        // Settling before the count is checked gives a second, unwanted completion the time to
        // show up.
        settle();
        // Zero is allowed here because a missing completion is already reported through the return
        // value; only a repeated one is an error at this point.
        EXPECT_LE(completions, 1);
        EXPECT_FALSE(module->isFetchingContent());
        return done;
    }
    // The kind is nothing more than the module id: make(5) is a module of kind 5. With the default
    // empty name no title item is expected among the contents, which the counts and indexes in the
    // tests below depend on.
    static std::shared_ptr<ToB_LModule> make(qint64 kind, const QString& name = {}) {
        auto module = std::make_shared<ToB_LModule>();
        module->setModuleId(kind);
        module->setModuleName(name);
        return module;
    }
};

// Statistics without a topReadBook, so the reply is a partial one. The tests use it as the whole
// data of kind 3 and as the base of a kind 1 reply with empty lists.
const QVariantMap kStatistics{
    {QStringLiteral("totalHours"), 30},
    {QStringLiteral("topReader"), QVariantMap{{QStringLiteral("realname"), QStringLiteral("乙")}}}};

// The name follows from the id, so book(2) is called "b2" and a test can tell from either value
// which book it got.
QVariantMap book(qint64 id) {
    return {{QStringLiteral("ebookId"), id},
            {QStringLiteral("ebookName"), QStringLiteral("b%1").arg(id)}};
}

TEST_F(EnterpriseModules, KindsBuildTheirSectionsAndFallThrough) {
    // One row is a reply for a kind on a device, and the cell class names it must produce, in
    // order. The name is the one the module has before the fetch; an empty one means that no title
    // cell is expected.
    struct Case {
        const char* device;
        qint64 kind;
        QString name;
        QVariantMap data;
        QStringList cells;
    };
    const QVariantList books{book(1), book(2)};
    const QVariantList banners{
        QVariantMap{{QStringLiteral("imageUrl"), QStringLiteral("https://x/1")}}};
    const QVariantList notices{QVariantMap{{QStringLiteral("title"), QStringLiteral("n")}}};
    const QVariantList categories{QVariantMap{{QStringLiteral("catId"), 3},
                                              {QStringLiteral("catName"), QStringLiteral("c")}}};
    // Inserting a map merges its keys into this copy, so the reply has the statistics and the two
    // empty lists side by side. kStatistics itself stays as it is for the other rows.
    QVariantMap emptyLists = kStatistics;
    emptyLists.insert({{QStringLiteral("bannerList"), QVariantList()},
                       {QStringLiteral("noticeList"), QVariantList()}});
    // The book rows show the two layouts: two books as a list give two cells, one per book, while
    // two books as a horizontal row give one cell that holds both. The same notices or statistics
    // give a different cell class on a tablet than on a phone.
    const Case cases[] = {
        {"phone", 1, {}, {{QStringLiteral("bannerList"), banners}}, {"ToB_LScrollBannerCell"}},
        // Empty banners and notices: the statistics built from the same data.
        {"phone", 1, {}, emptyLists, {"ToB_LReadStatisticsCell"}},
        {"phone", 2, {}, {{QStringLiteral("noticeList"), notices}}, {"ToB_LHeadLinesCell"}},
        {"tablet", 2, {}, {{QStringLiteral("noticeList"), notices}}, {"ToB_LPadHeadLinesCell"}},
        {"phone",
         3,
         QStringLiteral("团队"),
         kStatistics,
         {"ToB_LModuleTitleCell", "ToB_LReadStatisticsCell"}},
        // A tablet never shows the statistics' title item.
        {"tablet", 3, QStringLiteral("团队"), kStatistics, {"ToB_LPadReadStatisticsCell"}},
        {"phone",
         8,
         QStringLiteral("分类"),
         {{QStringLiteral("categoryList"), categories}},
         {"ToB_LModuleTitleCell", "ToB_LGridCell"}},
        // Without categories the books show as a book list.
        {"phone",
         8,
         QStringLiteral("分类"),
         {{QStringLiteral("bookList"), books}},
         {"ToB_LModuleTitleCell", "ToB_LBookListStyleCell", "ToB_LBookListStyleCell"}},
        {"phone",
         9,
         {},
         {{QStringLiteral("bookList"), books}},
         {"ToB_LBookListStyleCell", "ToB_LBookListStyleCell"}},
        {"tablet",
         5,
         QStringLiteral("推荐"),
         {{QStringLiteral("bookList"), books}},
         {"ToB_LModuleTitleCell", "ToB_LHorizontalScrollBooksCell"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.device << " kind " << c.kind << " " << json(c.data).toStdString());
        // The device is set before the module is fetched and lasts for one pass of the loop,
        // because the expected cells depend on it.
        Device device(c.device);
        // Storing the reply under the organisation and the kind replaces what an earlier row left
        // there, so rows of the same kind do not mix.
        setData(kStar, c.kind, c.data);
        const auto module = make(c.kind, c.name);
        ASSERT_TRUE(fetch(module));
        EXPECT_FALSE(module->fetchContentFailed());
        // The whole list is compared, so a missing title, an extra cell or a wrong order fails the
        // row.
        EXPECT_EQ(cellNames(*module), c.cells);
    }
}

// Where the test before looks only at the class names, this one looks at what the items hold: the
// title's text, the books of a row and the statistics model.
TEST_F(EnterpriseModules, ContentsCarryTheirItems) {
    setData(kStar, 5, QVariantMap{{QStringLiteral("bookList"), QVariantList{book(1), book(2)}}});
    const auto row = make(5, QStringLiteral("推荐"));
    ASSERT_TRUE(fetch(row));
    ASSERT_EQ(row->cellContents().size(), 2);
    EXPECT_EQ(row->cellContents()[0]->text(), QStringLiteral("推荐"));
    // Item 0 is the title because the module has a name; the row with both books is item 1.
    const auto books = row->cellContents()[1]->books();
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[1]->bookID(), 2);
    EXPECT_EQ(books[1]->title(), QStringLiteral("b2"));

    setData(kStar, 3, kStatistics);
    const auto statistics = make(3, QStringLiteral("团队"));
    ASSERT_TRUE(fetch(statistics));
    // The statistics are taken as the last item, since a title may stand before them.
    const auto statistic = statistics->cellContents().last()->readStatistic();
    ASSERT_TRUE(statistic);
    // The reply has no module name, so this one was handed from the module to the statistics
    // model.
    EXPECT_EQ(statistic->moduleName(), QStringLiteral("团队"));
    EXPECT_EQ(statistic->readerName(), QStringLiteral("乙"));
}

TEST_F(EnterpriseModules, ModuleNameOfTheReplyReplacesOnlyWhenNotEmpty) {
    // The two empty cases differ. QString() makes a valid variant, so the key is sent with an
    // empty text; QVariant() is invalid, so the key is left out of the reply altogether. In both
    // the name from the list has to survive.
    const struct {
        QVariant replyName;
        QString expected;
    } cases[] = {{QString(), QStringLiteral("列表名")},
                 {QVariant(), QStringLiteral("列表名")},
                 {QStringLiteral("新名"), QStringLiteral("新名")}};
    for (const auto& c : cases) {
        QVariantMap data{{QStringLiteral("categoryList"),
                          QVariantList{QVariantMap{{QStringLiteral("catId"), 1}}}}};
        // Only an invalid variant skips the key. Testing for an empty text here would turn the
        // first case into the second.
        if (c.replyName.isValid()) {
            data.insert(QStringLiteral("moduleName"), c.replyName);
        }
        setData(kStar, 8, data);
        const auto module = make(8, QStringLiteral("列表名"));
        ASSERT_TRUE(fetch(module));
        EXPECT_EQ(module->moduleName(), c.expected);
        // The title item must show the same name as the module. With the third case that is the
        // reply's name, so a title made from the old name would fail here.
        EXPECT_EQ(module->cellContents().first()->text(), c.expected);
    }
}

TEST_F(EnterpriseModules, KindsWithoutContentFailWithEmptyData) {
    // Kinds the room does not show, a live kind without content, and lists of no usable entry.
    const struct {
        qint64 kind;
        // Without a value the kind has no stored content at all, which differs from a stored map
        // whose lists cannot be used.
        std::optional<QVariantMap> data;
    } cases[] = {
        {4, QVariantMap{{QStringLiteral("bookList"), QVariantList{book(1)}}}},
        {6, QVariantMap{{QStringLiteral("bookList"), QVariantList{book(1)}}}},
        {7, QVariantMap{{QStringLiteral("bannerList"), QVariantList{QVariantMap()}}}},
        {5, std::nullopt},
        {8, QVariantMap{{QStringLiteral("categoryList"), QStringLiteral("x")},
                        {QStringLiteral("bookList"), QVariantList{QStringLiteral("x"), 3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        setModules(kStar, {module(c.kind)});
        setData(kStar, c.kind, c.data);
        const auto module = make(c.kind);
        // The module is first filled by calling handleResponse directly, with no request, so that
        // there is something to lose. Kinds 5 and 8 accept the one book and return true; 4, 6 and
        // 7 return false although the reply does hold a book, because the kind itself is not
        // shown.
        NetError error;
        // The content of an earlier reply stays.
        ASSERT_TRUE(module->handleResponse(
                        {{QStringLiteral("data"),
                          QVariantMap{{QStringLiteral("bookList"), QVariantList{book(9)}}}}},
                        &error) == (c.kind == 5 || c.kind == 8));
        // Taken after the direct reply and before the failing fetch. For kinds 5 and 8 it holds
        // the items made from book 9, and the comparison below shows that the failed fetch neither
        // cleared nor rebuilt them.
        const auto before = module->cellContents();
        ASSERT_TRUE(fetch(module));
        EXPECT_TRUE(module->fetchContentFailed());
        EXPECT_EQ(module->cellContents(), before);
        // The first handleResponse may have filled the error for the refused kinds, so it is
        // emptied to make sure that the values checked below come from the next call.
        error = {};
        // A reply without any data is refused for all five kinds, and with the same error. The
        // code is -1 and the text is the one meant for the reader, so callers can treat it like a
        // failure the server reported.
        EXPECT_FALSE(module->handleResponse({}, &error));
        EXPECT_EQ(error.domain, QLatin1String(ZODOdevAPIErrorDomain));
        EXPECT_EQ(error.code, -1);
        EXPECT_EQ(error.localizedDescription, QStringLiteral("数据为空"));
    }
}

TEST_F(EnterpriseModules, RequestsSendTheKindAndPageOfBookLists) {
    // The modules are temporaries, which is enough here: fetch() takes a reference that keeps the
    // module alive until its completion has come.
    for (const qint64 kind : {1, 9}) {
        ASSERT_TRUE(fetch(make(kind)));
    }
    const auto sent = calls(kModuleData);
    // Only the book list asks by page. Kind 1 must send the module id alone, so the maps are
    // compared whole and a stray paging key would fail.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], (QVariantMap{{QStringLiteral("moduleId"), 1}}));
    EXPECT_EQ(sent[1], (QVariantMap{{QStringLiteral("moduleId"), 9},
                                    {QStringLiteral("currentPage"), 1},
                                    {QStringLiteral("pageSize"), 6}}));
    // The seeded list is longer; page 1 holds 6 books.
    const auto module = make(9);
    ASSERT_TRUE(fetch(module));
    // The module has no name and therefore no title item, so the six items are exactly the six
    // books of the page.
    EXPECT_EQ(module->cellContents().size(), 6);
}

// Each pass needs a good fetch first: the banner cell it leaves is what must still be there after
// the failed one.
TEST_F(EnterpriseModules, FailuresOfTheRequestMarkTheModule) {
    // A dropped connection comes last: the faults left of the client's retry budget stay queued.
    for (const QString& kind :
         {QStringLiteral("nonjson"), QStringLiteral("5"), QStringLiteral("drop")}) {
        SCOPED_TRACE(kind.toStdString());
        const auto module = make(1);
        ASSERT_TRUE(fetch(module));
        ASSERT_FALSE(module->cellContents().isEmpty());
        // The fault is set only after the first fetch has ended, so that it meets the second
        // request and not the first.
        fault(kModuleData, kind);
        ASSERT_TRUE(fetch(module));
        EXPECT_TRUE(module->fetchContentFailed());
        // The failure raises the flag but leaves the earlier banner cell in place.
        EXPECT_EQ(cellNames(*module), QStringList{QStringLiteral("ToB_LScrollBannerCell")});
        if (kind != u"drop") {
            // The next success clears the flag.
            ASSERT_TRUE(fetch(module));
            EXPECT_FALSE(module->fetchContentFailed());
        }
    }
}

TEST_F(EnterpriseModules, CancelledOrReleasedModulesCallNothing) {
    fault(kModuleData, QStringLiteral("hold"));
    int first = 0;
    int second = 0;
    auto module = make(1);
    module->fetchContentComplete([&first](const auto&) { ++first; });
    // The first request has to reach the server before the second is sent. Otherwise the second
    // could be the one that is held, and its completion would not come.
    ASSERT_TRUE(testsupport::waitUntil([this] { return held() == 1; }));
    // A new fetch cancels the held one.
    module->fetchContentComplete([&second](const auto&) { ++second; });
    ASSERT_TRUE(waitFor([&] { return second == 1; }));
    // The held reply is let go after its request was cancelled. The wait that follows gives it
    // time to arrive, and the first counter must still be 0.
    server().releaseHeld();
    settle(1000);
    EXPECT_EQ(first, 0);

    fault(kModuleData, QStringLiteral("hold"));
    int released = 0;
    module->fetchContentComplete([&released](const auto&) { ++released; });
    ASSERT_TRUE(testsupport::waitUntil([this] { return held() == 1; }));
    // This drops the test's only reference while the request is still held at the server. The
    // completion must not run for a module that was let go, even when the reply comes afterwards.
    module.reset();
    server().releaseHeld();
    settle(1000);
    EXPECT_EQ(released, 0);
}

TEST_F(EnterpriseModules, ASubModuleItemJoinsItsParentAfterTheParentsOwn) {
    Device tablet("tablet");
    const auto parent = make(3, QStringLiteral("团队"));
    const auto child = make(2, QStringLiteral("公告"));
    // The link has two halves, and both are set before either fetch: the parent knows which module
    // may add to it, and the child knows where to deliver.
    parent->setSubModule(child);
    child->setParentModule(parent);
    ASSERT_TRUE(fetch(parent));
    ASSERT_TRUE(fetch(child));
    // The notices are delivered to the parent instead of being kept, so the child's own list stays
    // empty although its fetch succeeded.
    EXPECT_TRUE(child->cellContents().isEmpty());
    EXPECT_EQ(cellNames(*parent), (QStringList{QStringLiteral("ToB_LPadReadStatisticsCell"),
                                               QStringLiteral("ToB_LPadHeadLinesCell")}));
    EXPECT_EQ(parent->subModuleContent(), parent->cellContents().last());
    // A second delivery replaces the first; fetching the parent again keeps it last.
    ASSERT_TRUE(fetch(child));
    ASSERT_TRUE(fetch(parent));
    EXPECT_EQ(cellNames(*parent), (QStringList{QStringLiteral("ToB_LPadReadStatisticsCell"),
                                               QStringLiteral("ToB_LPadHeadLinesCell")}));
    EXPECT_EQ(parent->subModuleContent(), parent->cellContents().last());
    // Another module's item is not taken.
    const auto stranger = make(2);
    parent->acceptCellContent(child->cellContents().value(0), *stranger);
    EXPECT_EQ(parent->cellContents().size(), 2);
}

// ---- The server's side ----

TEST_F(EnterpriseModules, TheSessionAloneChoosesTheOrganisation) {
    // A member of each organisation sees its own modules, whatever ids the body carries.
    const auto bannerOf = [this](const QString& member) {
        signIn(member);
        const auto module = make(1);
        // No completion is passed, so the end of the fetch is read from isFetchingContent()
        // instead of a counter.
        module->fetchContentComplete({});
        EXPECT_TRUE(waitFor([&] { return !module->isFetchingContent(); }));
        return module->cellContents().isEmpty()
                   ? QString()
                   : module->cellContents().first()->banners().value(0)->imageUrl();
    };
    const QString star = bannerOf(text(kStarMember));
    const QString pine = bannerOf(text(kPineMember));
    EXPECT_FALSE(star.isEmpty());
    EXPECT_FALSE(pine.isEmpty());
    EXPECT_NE(star, pine);

    // The last call of bannerOf left the other member signed in, so the first one has to sign in
    // again before its answers are compared.
    signIn(text(kStarMember));
    // Both spellings of the id name the other organisation, and the second adds the isTob flag.
    // Neither may change the answer.
    for (const QVariantMap& ids :
         {QVariantMap{{QStringLiteral("companyId"), kPine}},
          QVariantMap{{QStringLiteral("company_id"), kPine}, {QStringLiteral("isTob"), true}}}) {
        QVariantMap body = ids;
        body.insert(QStringLiteral("moduleId"), 1);
        // An invalid variant means that no reply has come yet. A failure stores a text instead,
        // which ends the wait; it has no bannerList, so the check for banners then fails the test.
        QVariant answer;
        ZODOdevAPIClient::defaultClient().GET(
            text(kModuleData), body, [&answer](const QVariant& reply) { answer = reply; },
            [&answer](const NetError&, const QVariant&) { answer = QStringLiteral("failed"); });
        ASSERT_TRUE(waitFor([&] { return answer.isValid(); }));
        const auto banners = answer.toMap()
                                 .value(QStringLiteral("data"))
                                 .toMap()
                                 .value(QStringLiteral("bannerList"))
                                 .toList();
        ASSERT_FALSE(banners.isEmpty());
        EXPECT_EQ(banners.first().toMap().value(QStringLiteral("imageUrl")).toString(), star);
    }
}

TEST_F(EnterpriseModules, OthersThanMembersAreRefused) {
    // An empty user name has to give code 3, and the two readers who are not members code 20.
    const struct {
        const char* user;
        QString code;
    } cases[] = {{"", QStringLiteral("3")},
                 {kSoloReader, QStringLiteral("20")},
                 {kHarborMember, QStringLiteral("20")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        signIn(text(c.user));
        // Membership is checked for the module list as well as for a module's data, so neither
        // function can be used to get around the other's refusal.
        for (const char* function : {kModuleList, kModuleData}) {
            NetError failure;
            bool done = false;
            // Both callbacks set done, so an unexpected success ends the wait too; only the
            // failure callback fills in the error whose code is compared.
            ZODOdevAPIClient::defaultClient().POST(
                text(function), QVariantMap{{QStringLiteral("moduleId"), 1}},
                [&done](const QVariant&) { done = true; },
                [&](const NetError& error, const QVariant&) {
                    failure = error;
                    done = true;
                });
            ASSERT_TRUE(waitFor([&] { return done; }));
            EXPECT_EQ(QString::number(failure.code), c.code) << function;
        }
    }
}

TEST_F(EnterpriseModules, TheSeededListNamesEveryKind) {
    QVariant answer;
    ZODOdevAPIClient::defaultClient().POST(
        text(kModuleList), QVariant(), [&answer](const QVariant& reply) { answer = reply; },
        [&answer](const NetError&, const QVariant&) { answer = QStringLiteral("failed"); });
    ASSERT_TRUE(waitFor([&] { return answer.isValid(); }));
    // Filled from the raw reply, withdrawn entries included, because parsing does not filter. The
    // room itself shows fewer kinds than are collected here.
    QList<qint64> kinds;
    int withdrawn = 0;
    for (const QVariant& entry : answer.toMap().value(QStringLiteral("moduleList")).toList()) {
        const auto module = ToB_LModule::modelWithDictionary(entry.toMap());
        ASSERT_TRUE(module);
        kinds << module->moduleId();
        withdrawn += module->isInvalid() ? 1 : 0;
    }
    for (const qint64 kind : {1, 2, 3, 4, 5, 8, 9}) {
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    }
    EXPECT_EQ(withdrawn, 1);
    // The seeded contents are whole: the catalogue's books and categories were in when they
    // were made. Each book list holds twelve books, of which the popular list asks six.
    const auto row = make(ToB_LModule::HorizontalBooksKind, QStringLiteral("推荐"));
    ASSERT_TRUE(fetch(row));
    ASSERT_EQ(row->cellContents().size(), 2);
    EXPECT_EQ(row->cellContents().last()->books().size(), 12);
    const auto list = make(ToB_LModule::BookListKind, QStringLiteral("热门"));
    ASSERT_TRUE(fetch(list));
    // One title and six books: the list asks for a single page of six, while the row above came
    // back with all twelve.
    EXPECT_EQ(list->cellContents().size(), 1 + 6);
    const auto categories = make(ToB_LModule::CategoryKind, QStringLiteral("分类"));
    ASSERT_TRUE(fetch(categories));
    ASSERT_EQ(categories->cellContents().size(), 2);
    EXPECT_EQ(categories->cellContents().last()->catalogs().size(), 8);
    // Built without a name, so the banners' cell is the only item and there is no title to count.
    const auto banners = make(ToB_LModule::BannerKind);
    ASSERT_TRUE(fetch(banners));
    ASSERT_EQ(banners->cellContents().size(), 1);
    EXPECT_EQ(banners->cellContents().first()->banners().size(), 3);
}

} // namespace enterprisemodulestest
