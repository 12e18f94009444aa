// The store page model read from gateway replies: which frame entries are kept, how modules
// group into page sections, banners' links, titles, pictures and list parameters, the books
// of a list, and how a module's content decides its cells and its loaded or failed state.

#include "src/data/BookModel.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBasicModuleDelegate.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSChildModuleInfoDAO.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/store/BSTag.h"
#include "src/store/BSTopModule.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A parse error is recorded with the offending text but doesn't stop the test, which goes on with
// whatever value the parser left.
QVariantMap object(const char* json) {
    const auto parsed = platform::Json::parseObject(QByteArray(json));
    EXPECT_TRUE(parsed.ok()) << json;
    return parsed.value;
}

QVariant array(const char* json) {
    const auto parsed = platform::Json::parseArray(QByteArray(json));
    EXPECT_TRUE(parsed.ok()) << json;
    return parsed.value;
}

// A module entry as the frame lists it.
QVariantMap moduleEntry(qint64 id, qint64 type, qint64 status = 1) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("fid"), 1},
            {QStringLiteral("moduleType"), type},
            {QStringLiteral("status"), status},
            {QStringLiteral("showName"), QStringLiteral("module %1").arg(id)}};
}

// Builds a shown segment with one module per type, in the given order. Ids count up from 101, so
// no two modules are equal, since equality goes by id. A type the frame doesn't know would be
// dropped, which would shift the indexes tests use.
std::shared_ptr<BSTopModule> topWithTypes(const QList<qint64>& types) {
    QVariantList modules;
    qint64 id = 100;
    for (const qint64 type : types) {
        modules.append(moduleEntry(++id, type));
    }
    return BSTopModule::initWithDic(
        {{QStringLiteral("isShow"), true}, {QStringLiteral("modules"), modules}});
}

// Flattens the sections to their module types, so that a grouping can be compared with a plain
// nested list. The order of sections and of modules within them is kept.
QList<QList<qint64>> sectionTypes(BSTopModule& top) {
    QList<QList<qint64>> sections;
    for (const auto& section : top.filteredSubModules()) {
        QList<qint64> types;
        for (const auto& module : section) {
            types.append(module->moduleType());
        }
        sections.append(types);
    }
    return sections;
}

// Uses a device profile and lets the device type be worked out again, before and after.
class Device {
public:
    // The override is set in the initializer list, before the body runs, so the forgotten type is
    // next worked out from the new profile.
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    // The body runs before the member is destroyed, so the type is forgotten while the override
    // still holds. The next query after destruction then sees the restored profile, and no device
    // kind leaks into later tests.
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    platform::DeviceProfile::Override override_;
};

// Records what modules told their page.
struct Page : BSBasicModuleDelegate {
    // The pointers only identify the reporting module in comparisons; they own nothing. The flag
    // is true for loaded and false for failed.
    QList<std::pair<BSBasicModule*, bool>> reports;
    void didFinishedLoadData(BSBasicModule& module) override { reports.append({&module, true}); }
    void didFailedLoadData(BSBasicModule& module) override { reports.append({&module, false}); }
};

// Modules 10, 11 and 14 fall to their types 0, 11 and -1, module 12 to status 0, module 16 to its
// missing status, and the string to not being an object, which leaves 13 and 15. Segments 2, 3 and
// 4 go because isShow is false, absent and null; segment 5 stays, since 1 counts as true.
TEST(StoreFrame, DropsHiddenSegmentsAndModulesOfUnknownTypeOrStatus) {
    const QVariantMap reply = object(R"({"code": "0", "mainThemeList": [
        {"id": 1, "isShow": true, "showName": "精选", "modified": "2026-03-01", "modules": [
            {"id": 10, "moduleType": 0, "status": 1},
            {"id": 11, "moduleType": 11, "status": 1},
            {"id": 12, "moduleType": 5, "status": 0},
            {"id": 13, "moduleType": 5, "status": 1, "showName": "新书"},
            {"id": 14, "moduleType": -1, "status": 1},
            {"id": 15, "moduleType": 10, "status": 1},
            {"id": 16, "moduleType": 3},
            "not a module"]},
        {"id": 2, "isShow": false, "showName": "hidden", "modules": []},
        {"id": 3, "showName": "no flag"},
        {"id": 4, "isShow": null},
        {"id": 5, "isShow": 1, "showName": "", "modules": null}]})");
    const auto tops =
        BSBasicObject::parse<BSTopModule>(reply.value(QStringLiteral("mainThemeList")));
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(tops.size(), 2);
    EXPECT_EQ(tops[0]->sid(), 1);
    EXPECT_EQ(tops[0]->displayName(), utf8("精选"));
    EXPECT_TRUE(tops[0]->modifiedTime().isValid());
    ASSERT_EQ(tops[0]->subModules().size(), 2);
    EXPECT_EQ(tops[0]->subModules()[0]->sid(), 13);
    EXPECT_EQ(tops[0]->subModules()[0]->displayName(), utf8("新书"));
    EXPECT_EQ(tops[0]->subModules()[1]->moduleType(), 10);
    EXPECT_EQ(tops[1]->sid(), 5);
    // A null module list reads as an empty one and doesn't cost the segment its place.
    EXPECT_TRUE(tops[1]->subModules().isEmpty());
    EXPECT_FALSE(tops[1]->modifiedTime().isValid());
    EXPECT_TRUE(tops[1]->filteredSubModules().isEmpty());

    // Nothing to parse gives nothing.
    EXPECT_TRUE(BSBasicObject::parse<BSTopModule>(QVariant()).isEmpty());
    EXPECT_TRUE(BSBasicObject::parse<BSTopModule>(QVariantList()).isEmpty());
    EXPECT_TRUE(BSBasicObject::parse<BSTopModule>(QStringLiteral("text")).isEmpty());
}

// The module types of a segment in order, and the sections they should fall into.
struct SectionCase {
    QList<qint64> types;
    QList<QList<qint64>> sections;
};

class StoreSections : public ::testing::TestWithParam<SectionCase> {};

// Only neighbours are joined: a run of types 1 to 4 makes one section, a run of 6s makes another,
// and every other module stands alone.
TEST_P(StoreSections, GroupRunsOfSmallSquaresAndOfCollections) {
    const auto top = topWithTypes(GetParam().types);
    EXPECT_FALSE(top->isRelatedToCategoryList());
    EXPECT_EQ(sectionTypes(*top), GetParam().sections);
    // Worked out once: the very same groups come back.
    EXPECT_EQ(&top->filteredSubModules(), &top->filteredSubModules());
}

// In the first case the closing 2 is a small square like 1, 3 and 4, but the 6s and the 5 lie
// between, so it opens a section of its own. In {6, 7, 6} the 7 keeps the two collections apart in
// the same way.
INSTANTIATE_TEST_SUITE_P(
    Types, StoreSections,
    ::testing::Values(SectionCase{{1, 3, 4, 6, 6, 5, 2}, {{1, 3, 4}, {6, 6}, {5}, {2}}},
                      SectionCase{{}, {}}, SectionCase{{5, 5, 8}, {{5}, {5}, {8}}},
                      SectionCase{{7, 1, 2, 10}, {{7}, {1, 2}, {10}}},
                      SectionCase{{6, 7, 6}, {{6}, {7}, {6}}},
                      SectionCase{{4, 6, 6, 6, 3}, {{4}, {6, 6, 6}, {3}}},
                      // A category marker after the first place is a module like any other.
                      SectionCase{{5, 9}, {{5}, {9}}}));

// Type 9 in first place turns the whole segment into the category browser, so the 5 and the 1
// behind it yield no sections. An empty segment has no first module and is not a browser.
TEST(StoreSections, CategoryMarkerFirstMakesTheCategoryBrowser) {
    const auto top = topWithTypes({9, 5, 1});
    EXPECT_TRUE(top->isRelatedToCategoryList());
    EXPECT_TRUE(top->filteredSubModules().isEmpty());
    EXPECT_FALSE(topWithTypes({})->isRelatedToCategoryList());
}

TEST(StoreSections, SameSectionRule) {
    const auto top = topWithTypes({1, 2, 3, 4, 5, 6, 6, 7, 8, 10});
    // Positions follow the type list above: m[0] is type 1, m[3] is 4, m[4] is 5, m[5] and m[6]
    // are 6, and m[7] is 7.
    const auto& m = top->subModules();
    EXPECT_TRUE(m[0]->isInSameUISection(*m[3]));
    EXPECT_TRUE(m[5]->isInSameUISection(*m[6]));
    // Outside the small squares and the collections a module doesn't even share a section with
    // itself, which is why {5, 5, 8} gives three sections.
    EXPECT_FALSE(m[4]->isInSameUISection(*m[4]));
    EXPECT_FALSE(m[7]->isInSameUISection(*m[7]));
    EXPECT_FALSE(m[5]->isInSameUISection(*m[0]));
    EXPECT_TRUE(m[0]->isSmallSquare());
    EXPECT_FALSE(m[4]->isSmallSquare());
    // Modules are equal by their ids.
    EXPECT_TRUE(*m[0] == *BSBasicModule::initWithDic(moduleEntry(m[0]->sid(), 7)));
    EXPECT_FALSE(*m[0] == *m[1]);
}

// One banner's link as the server sends it, and the link and name it should end up with. The flag
// is the isShow value, which decides whether the banner's own name may be used.
struct LinkCase {
    const char* relateLink; // null: no key
    bool showName;
    const char* link; // null: no link
    const char* name; // null: no name
};

class BannerLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(BannerLinks, TrimAndTakeTheTitleAfterTheLastMark) {
    QVariantMap dic{{QStringLiteral("isShow"), GetParam().showName},
                    {QStringLiteral("showName"), utf8("横幅")},
                    {QStringLiteral("relateType"), 2}};
    // Leaving the key out is a case of its own: it gives a null link, while a blank value gives an
    // empty one.
    if (GetParam().relateLink) {
        dic.insert(QStringLiteral("relateLink"), utf8(GetParam().relateLink));
    }
    const auto banner = BSBanner::initWithDic(dic);
    EXPECT_EQ(banner->relateLink(), GetParam().link ? utf8(GetParam().link) : QString());
    // QString compares null and empty as equal, so the check above can't tell a missing link from
    // a blank one; this one does.
    EXPECT_EQ(banner->relateLink().isNull(), GetParam().link == nullptr);
    EXPECT_EQ(banner->name(), GetParam().name ? utf8(GetParam().name) : QString());
}

INSTANTIATE_TEST_SUITE_P(
    Links, BannerLinks,
    ::testing::Values(LinkCase{"  https://h/a?x=1#春季书单 \n", true, "https://h/a?x=1",
                               "春季书单"},
                      LinkCase{"https://h/a#", true, "https://h/a", "横幅"},
                      LinkCase{"https://h/a#b#标题", true, "https://h/a#b", "标题"},
                      LinkCase{"https://h/a#b#", true, "https://h/a#b", "横幅"},
                      LinkCase{"https://h/a", true, "https://h/a", "横幅"},
                      // The link's title names a banner whose own name is not shown.
                      LinkCase{"https://h/a#标题", false, "https://h/a", "标题"},
                      LinkCase{"https://h/a", false, "https://h/a", nullptr},
                      LinkCase{"#", true, "", "横幅"}, LinkCase{" \t ", true, "", "横幅"},
                      LinkCase{nullptr, true, nullptr, "横幅"}));

struct PictureCase {
    const char* device;
    const char* expected; // null: no picture
};

class BannerPictures : public ::testing::TestWithParam<PictureCase> {};

// Type 1 serves the small phone, 2 the ordinary phone, and 3 the large phone and both tablets. Of
// the two entries of type 3 the first wins. The picAddress fields are present too, to show that
// they are ignored once there is a resource list.
TEST_P(BannerPictures, ComeFromTheEntryOfTheDeviceKind) {
    const Device device(GetParam().device);
    const auto banner = BSBanner::initWithDic(object(R"({
        "picAddressAll": "p1", "picAddress2All": "p2", "picAddress3All": "p3",
        "advResourceList": [{"type": 2, "addressAll": "phone750"},
                            {"type": 1, "addressAll": "phone"},
                            {"type": 3, "addressAll": "large"},
                            {"type": 3, "addressAll": "second large"}]})"));
    EXPECT_EQ(banner->imgUri(), QString::fromLatin1(GetParam().expected));
}

// The small phone gets "phone" although that entry stands second, so the choice goes by type and
// not by position.
INSTANTIATE_TEST_SUITE_P(Devices, BannerPictures,
                         ::testing::Values(PictureCase{"phone", "phone750"},
                                           PictureCase{"phone-large", "large"},
                                           PictureCase{"phone-small", "phone"},
                                           PictureCase{"tablet", "large"},
                                           PictureCase{"tablet-large", "large"}));

// An ordinary phone needs type 2, and the list offers only 1 and 3. The banner falls back neither
// to another kind's entry nor to the picAddress fields.
TEST(BannerPictures, NoEntryOfTheDeviceKindMeansNoPicture) {
    const Device device("phone");
    const auto banner = BSBanner::initWithDic(object(R"({
        "picAddressAll": "p1", "picAddress2All": "p2",
        "advResourceList": [{"type": 1, "addressAll": "phone"}, {"type": 3, "addressAll": "l"}]})"));
    EXPECT_TRUE(banner->imgUri().isEmpty());
    // An empty list, or one that is no list, chooses among nothing as well.
    EXPECT_TRUE(BSBanner::initWithDic(object(R"({"picAddress2All": "p2", "advResourceList": []})"))
                    ->imgUri()
                    .isEmpty());
    EXPECT_TRUE(BSBanner::initWithDic(object(R"({"picAddress2All": "p2", "advResourceList": "x"})"))
                    ->imgUri()
                    .isEmpty());
    // A null list counts as none: the picture of the screen's scale.
    EXPECT_EQ(BSBanner::initWithDic(object(R"({"picAddress2All": "p2", "advResourceList": null})"))
                  ->imgUri(),
              QStringLiteral("p2"));
}

struct ScaleCase {
    const char* device;
    const char* expected;
};

class PicturesByScale : public ::testing::TestWithParam<ScaleCase> {};

// None of the three gets a resource list here, so the screen's scale chooses among the picAddress
// fields, and tags, headers and banners must agree. A tablet takes "p2" by this rule, though with
// a resource list it takes the large entry.
TEST_P(PicturesByScale, OfTagsListHeadersAndBanners) {
    const Device device(GetParam().device);
    const QVariantMap dic = object(R"({"isShow": true, "showName": "n",
        "picAddressAll": "p1", "picAddress2All": "p2", "picAddress3All": "p3"})");
    const QString expected = QString::fromLatin1(GetParam().expected);
    EXPECT_EQ(BSTag::initWithDic(dic)->imgUri(), expected);
    EXPECT_EQ(BSBooksInfo::initWithDic(dic)->imgUri(), expected);
    EXPECT_EQ(BSBanner::initWithDic(dic)->imgUri(), expected);
}

INSTANTIATE_TEST_SUITE_P(Devices, PicturesByScale,
                         ::testing::Values(ScaleCase{"phone", "p2"}, ScaleCase{"phone-large", "p3"},
                                           ScaleCase{"tablet", "p2"}));

// The null and the number are dropped, leaving two tags. The tag id comes from childTypeId, given
// once as a string and once as a number, and is separate from the entry's own id: 812 against 31.
TEST(StoreTags, ReadTheirFieldsAndTheNameOnlyWhenShown) {
    const auto tags = BSBasicObject::parse<BSTag>(array(R"([
        {"isShow": true, "showName": "武侠", "childType": 4, "childTypeId": "812",
         "fid": 3, "id": 31},
        {"isShow": false, "showName": "言情", "childTypeId": 813, "id": 32},
        null, 7])"));
    ASSERT_EQ(tags.size(), 2);
    EXPECT_TRUE(tags[0]->shouldShowName());
    EXPECT_EQ(tags[0]->tagName(), utf8("武侠"));
    EXPECT_EQ(tags[0]->type(), 4);
    EXPECT_EQ(tags[0]->tagID(), 812);
    EXPECT_EQ(tags[0]->fid(), 3);
    EXPECT_EQ(tags[0]->sid(), 31);
    // A name that isn't to be shown is not kept at all, so callers get a null string and not the
    // hidden text.
    EXPECT_TRUE(tags[1]->tagName().isNull());
    EXPECT_EQ(tags[1]->tagID(), 813);
}

// A moduleBookChild in the reply becomes the list header. Without one, relateType 1 or 3 makes the
// banner its own header, read from the same dictionary and so with the same id and name. Other
// relate types leave it without a header, and callers must check for that.
TEST(StoreBanners, TakeTheirListHeaderFromTheReplyOrThemselves) {
    const auto withHeader = BSBanner::initWithDic(object(R"({"id": 5, "relateType": 2,
        "moduleBookChild": {"id": 77, "isShow": true, "showName": "书单", "showInfo": "discount"}})"));
    ASSERT_TRUE(withHeader->booksInfo());
    EXPECT_EQ(withHeader->booksInfo()->sid(), 77);
    EXPECT_EQ(withHeader->booksInfo()->name(), utf8("书单"));
    EXPECT_TRUE(withHeader->booksInfo()->showsDiscount());

    for (const int relateType : {1, 3}) {
        QVariantMap dic = object(R"({"id": 6, "isShow": true, "showName": "自己"})");
        dic.insert(QStringLiteral("relateType"), relateType);
        const auto own = BSBanner::initWithDic(dic);
        ASSERT_TRUE(own->booksInfo()) << relateType;
        EXPECT_EQ(own->booksInfo()->sid(), 6);
        EXPECT_EQ(own->booksInfo()->name(), utf8("自己"));
    }
    for (const int relateType : {0, 2, 4}) {
        // A null moduleBookChild counts as none.
        QVariantMap dic = object(R"({"id": 6, "moduleBookChild": null})");
        dic.insert(QStringLiteral("relateType"), relateType);
        EXPECT_FALSE(BSBanner::initWithDic(dic)->booksInfo()) << relateType;
    }
}

TEST(StoreBanners, WebOptionsOnlyFromAPresentFlag) {
    EXPECT_TRUE(BSBanner::initWithDic(object(R"({"moreStatus": true})"))->hasMoreWebOptions());
    EXPECT_FALSE(BSBanner::initWithDic(object(R"({"moreStatus": 0})"))->hasMoreWebOptions());
    EXPECT_FALSE(BSBanner::initWithDic(object(R"({})"))->hasMoreWebOptions());
}

// The inputs that decide how a banner's list is requested, and the parameters and function id
// expected. The first value is sent as rtype, the second is the type of the module around the
// banner, and the third is sent as relateType.
struct ListCase {
    qint64 containsType;
    qint64 fType;
    qint64 relateType;
    QVariantMap params;
    const char* function; // null: none of its own
};

class BannerLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(BannerLists, AskTheirBooksByKindAndModule) {
    // The banner and its header have different ids, so the expected fid of 88 proves that the
    // header's id is sent and not the banner's 8.
    QVariantMap dic = object(R"({"id": 8, "moduleBookChild": {"id": 88}})");
    dic.insert(QStringLiteral("rtype"), GetParam().containsType);
    dic.insert(QStringLiteral("relateType"), GetParam().relateType);
    const auto banner = BSBanner::initWithDic(dic);
    // Set by hand because no module is involved here; filling a module gives its banners the
    // module's own type.
    banner->setFType(GetParam().fType);
    EXPECT_EQ(banner->bookReleteParams(), GetParam().params);
    EXPECT_EQ(banner->sepecialFunctionID(),
              GetParam().function ? QString::fromLatin1(GetParam().function) : QString());
}

// Parameter keys shared by the banner cases here and the book set test further down.
const QString kFid = QStringLiteral("fid");
const QString kFType = QStringLiteral("ftype");
const QString kRelation = QStringLiteral("relationType");

// An rtype of 2 asks the borrow list by platform only, ignoring the header. An rtype of 3 has a
// function of its own, while 5 and 6 name none. For all but the borrow list, ftype is "1" in a
// module of type 7 and "2" elsewhere, and relationType repeats relateType, zero included.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BannerLists,
    ::testing::Values(
        ListCase{2, 7, 1, {{QStringLiteral("platformId"), QStringLiteral("2")}}, "borrowBookList"},
        ListCase{3,
                 7,
                 1,
                 {{kFid, 88}, {kFType, QStringLiteral("1")}, {kRelation, 1}},
                 "smartCommendList"},
        ListCase{3,
                 1,
                 3,
                 {{kFid, 88}, {kFType, QStringLiteral("2")}, {kRelation, 3}},
                 "smartCommendList"},
        ListCase{5, 2, 1, {{kFid, 88}, {kFType, QStringLiteral("2")}, {kRelation, 1}}, nullptr},
        ListCase{6, 7, 0, {{kFid, 88}, {kFType, QStringLiteral("1")}, {kRelation, 0}}, nullptr}));

// Ids are accepted as strings and as decimals: "30001" gives 30001 and 30002.0 gives 30002. The
// string at the end of the array is skipped, so three books remain.
TEST(StoreBooks, ReadTheListFieldsWithPlainDescriptions) {
    const auto books = BSBasicObject::parseBooks(array(R"([
        {"name": "红楼梦", "author": "曹雪芹（著）", "qvPrice": 9.9, "price": 29,
         "isFree": false, "ebookId": "30001", "paperBookId": 70001,
         "imageUrl": "https://h/c.png", "largeImageUrl": "https://h/L.png",
         "info": "<p>第一回&nbsp;<b>甄士隐</b>梦幻识通灵</p><p>&lt;节选&gt; &amp; 注&#x91CA;&#37322;</p>"},
        {"name": "纸书", "isEBook": false, "isFree": true, "ebookId": 30002.0, "info": null},
        {"name": "电子书", "isEBook": true, "info": "纯文本 a < b"},
        "not a book"])"));
    ASSERT_EQ(books.size(), 3);
    const BookModel& first = *books[0];
    EXPECT_EQ(first.title(), utf8("红楼梦"));
    EXPECT_EQ(first.author(), utf8("曹雪芹（著）"));
    EXPECT_FLOAT_EQ(first.qvPrice(), 9.9f);
    EXPECT_FLOAT_EQ(first.price(), 29.f);
    EXPECT_FALSE(first.isFreeBook());
    EXPECT_EQ(first.bookID(), 30001);
    // No flag: an e-book.
    EXPECT_TRUE(first.isEBook());
    EXPECT_EQ(first.paperBookId(), 70001);
    EXPECT_EQ(first.coverURL(), QStringLiteral("https://h/c.png"));
    EXPECT_EQ(first.largeCoverURL(), QStringLiteral("https://h/L.png"));
    // Tags have to go before entities are decoded, or the decoded "<节选>" would be stripped as if
    // it were a tag. The paragraph break becomes a line break, and the hexadecimal and decimal
    // entities are the same character, which therefore appears twice.
    EXPECT_EQ(first.bookDescription(), utf8("第一回 甄士隐梦幻识通灵\n<节选> & 注释释"));

    EXPECT_FALSE(books[1]->isEBook());
    EXPECT_TRUE(books[1]->isFreeBook());
    EXPECT_EQ(books[1]->bookID(), 30002);
    EXPECT_TRUE(books[1]->bookDescription().isEmpty());
    EXPECT_TRUE(books[2]->isEBook());
    // A lone "<" that opens no tag is ordinary text and stays.
    EXPECT_EQ(books[2]->bookDescription(), utf8("纯文本 a < b"));

    EXPECT_TRUE(BSBasicObject::parseBooks(QVariant()).isEmpty());
    EXPECT_TRUE(BSBasicObject::parseBooks(QVariantList()).isEmpty());
}

// The same reply is given to modules of different types, so any difference in the parameters comes
// from the module and not from the data.
TEST(StoreBookSets, SpecialPricesAskTheirListAsSuch) {
    const QVariantMap reply = object(R"({"moduleBookChild": {"id": 501, "showInfo": "countdown"},
        "resultList": [{"name": "a", "ebookId": 1}], "amount": 12,
        "currentTime": 1780000000000, "endTime": 1780172800000})");
    // The relation is the string "1" for book sets, whereas banners send it as a number.
    const QVariantMap plain{
        {kFid, 501}, {kFType, QStringLiteral("2")}, {kRelation, QStringLiteral("1")}};

    const auto special = BSBasicModule::initWithDic(moduleEntry(1, 10));
    // The set is parsed without knowing its module; handing it to a module of type 10 is what
    // marks it as special prices and adds the extra type parameter.
    special->setBookset(BSBookSet::initWithDic(reply));
    EXPECT_TRUE(special->bookset()->specialPrices());
    QVariantMap specialParams = plain;
    specialParams.insert(QStringLiteral("type"), QStringLiteral("specialPrice"));
    EXPECT_EQ(special->bookset()->bookReleteParams(), specialParams);
    EXPECT_EQ(special->bookset()->amount(), 12);
    // A double holds whole numbers of this size exactly, so the times survive without rounding.
    EXPECT_DOUBLE_EQ(special->bookset()->currentTime(), 1780000000000.0);
    EXPECT_DOUBLE_EQ(special->bookset()->endTime(), 1780172800000.0);
    EXPECT_TRUE(special->bookset()->booksInfo()->showsCountdown());

    // The reply still says "countdown" here, which shows that this display setting alone doesn't
    // make a set one of special prices.
    for (const qint64 type : {5, 6, 8}) {
        const auto module = BSBasicModule::initWithDic(moduleEntry(2, type));
        module->setBookset(BSBookSet::initWithDic(reply));
        EXPECT_FALSE(module->bookset()->specialPrices()) << type;
        EXPECT_EQ(module->bookset()->bookReleteParams(), plain) << type;
    }
}

// A module type and a content reply, with the outcome and the cell count they should lead to.
struct ContentCase {
    qint64 type;
    const char* reply;
    bool loaded;
    qint64 cells;
};

class ModuleContent : public ::testing::TestWithParam<ContentCase> {};

// The content request's success path on a reply, as the module and its page see it.
TEST_P(ModuleContent, DecidesLoadedOrFailedAndTheCells) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(40, GetParam().type));
    ASSERT_TRUE(module);
    Page page;
    module->setDelegate(&page);
    EXPECT_EQ(module->cellItmeConut(), 0);
    // Nothing is sent: the object only stands as the sender in the callback below, so the case
    // runs without a server.
    BSChildModuleInfoDAO dao(*module);
    // The content goes in before the callback, because the callback judges by what the module then
    // holds whether it reports loaded or failed.
    BSChildModuleInfoDAO::fillModule(*module, object(GetParam().reply));
    // No error is passed, yet the module may still report a failure: a book set without books ends
    // as failed on this very path.
    module->didFinishDAO(dao, std::nullopt);
    ASSERT_EQ(page.reports.size(), 1);
    EXPECT_EQ(page.reports[0].first, module.get());
    EXPECT_EQ(page.reports[0].second, GetParam().loaded);
    // Loaded and failed exclude each other after a first reply; a failure after an earlier success
    // is a different matter, tested below.
    EXPECT_EQ(module->hasFetchedData(), GetParam().loaded);
    EXPECT_EQ(module->hasFailedLoadData(), !GetParam().loaded);
    EXPECT_EQ(module->cellItmeConut(), GetParam().cells);
}

constexpr char kTwoBanners[] =
    R"({"moduleLinkChildList": [{"id": 1, "rtype": 5}, {"id": 2, "rtype": 6}]})";
constexpr char kThreeTags[] = R"({"moduleChildList": [{"id": 1}, {"id": 2}, {"id": 3}]})";
constexpr char kTwoBooks[] =
    R"({"moduleBookChild": {"id": 9}, "resultList": [{"ebookId": 1}, {"ebookId": 2}]})";
// The header is present and only the books are missing, so these cases turn on the empty list and
// not on an absent set.
constexpr char kNoBooks[] = R"({"moduleBookChild": {"id": 9}, "resultList": []})";

// Types 1 to 4 give a cell to each entry, so two banners make 2 and three tags make 3. Type 7 puts
// all its banners into one cell. Types 5, 8 and 10 count the books and a header, 2 + 1 = 3, and
// type 6 takes one cell whatever it holds.
INSTANTIATE_TEST_SUITE_P(
    Types, ModuleContent,
    ::testing::Values(ContentCase{1, kTwoBanners, true, 2}, ContentCase{2, kTwoBanners, true, 2},
                      ContentCase{3, kThreeTags, true, 3}, ContentCase{4, kThreeTags, true, 3},
                      ContentCase{7, kTwoBanners, true, 1}, ContentCase{5, kTwoBooks, true, 3},
                      ContentCase{8, kTwoBooks, true, 3}, ContentCase{10, kTwoBooks, true, 3},
                      ContentCase{6, kTwoBooks, true, 1},
                      // A collection without books still shows; a book set does not.
                      ContentCase{6, kNoBooks, true, 1}, ContentCase{5, kNoBooks, false, 0},
                      ContentCase{8, R"({})", false, 0}, ContentCase{10, kNoBooks, false, 0},
                      // A small square without entries loads and shows nothing.
                      ContentCase{1, R"({})", true, 0}));

TEST(ModuleContent, BannersKnowTheirModuleType) {
    for (const qint64 type : {1, 2, 7}) {
        const auto module = BSBasicModule::initWithDic(moduleEntry(41, type));
        BSChildModuleInfoDAO::fillModule(*module, object(kTwoBanners));
        ASSERT_EQ(module->banners().size(), 2);
        EXPECT_TRUE(module->tags().isEmpty());
        for (const auto& banner : module->banners()) {
            EXPECT_EQ(banner->fType(), type);
        }
    }
    // Tag modules read no banners and banner modules no tags.
    const auto tags = BSBasicModule::initWithDic(moduleEntry(42, 3));
    // Types 3 and 4 read moduleChildList and the banner types moduleLinkChildList, so a reply with
    // the wrong list leaves the module empty.
    BSChildModuleInfoDAO::fillModule(*tags, object(kTwoBanners));
    EXPECT_TRUE(tags->objects().isEmpty());
}

// Failing is a state laid over the content, not a loss of it: the books and the fetched flag stay,
// and only the cell count drops to 0 while the failure lasts.
TEST(ModuleContent, FailureKeepsTheContentButShowsNoCellsUntilLoadedAgain) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(43, 5));
    Page page;
    module->setDelegate(&page);
    BSChildModuleInfoDAO dao(*module);
    BSChildModuleInfoDAO::fillModule(*module, object(kTwoBooks));
    module->didFinishDAO(dao, std::nullopt);
    EXPECT_EQ(module->cellItmeConut(), 3);
    module->setNeedRefresh(true);
    module->didFailDAO(dao, {});
    EXPECT_TRUE(module->hasFailedLoadData());
    // The failure uses up the refresh request, so whoever still wants fresh content has to ask
    // again.
    EXPECT_FALSE(module->needRefresh());
    EXPECT_TRUE(module->hasFetchedData());
    EXPECT_EQ(module->bookset()->books().size(), 2);
    EXPECT_EQ(module->cellItmeConut(), 0);
    // No new content is filled in; the two books kept from the first load are enough to bring back
    // 2 + 1 cells.
    module->didFinishDAO(dao, std::nullopt);
    EXPECT_FALSE(module->hasFailedLoadData());
    EXPECT_EQ(module->cellItmeConut(), 3);
    // One report for each callback: finished, failed, finished.
    EXPECT_EQ(page.reports.size(), 3);
}

TEST(ModuleContent, APageThatWentAwayIsToldNothing) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(44, 6));
    BSChildModuleInfoDAO dao(*module);
    {
        // The inner scope destroys the page while it is still the module's delegate, as happens
        // when a page closes during a load.
        Page page;
        module->setDelegate(&page);
        EXPECT_EQ(module->delegate(), &page);
    }
    // The page never signed off, so the module has to notice by itself that its delegate is gone
    // and must not keep a dangling pointer.
    EXPECT_EQ(module->delegate(), nullptr);
    module->didFinishDAO(dao, std::nullopt);
    // The result is recorded even with no one to tell, so a page opened later finds the module
    // loaded. A collection needs no books for that, which is why none are filled in here.
    EXPECT_TRUE(module->hasFetchedData());
    // Clearing a delegate that has already gone is allowed.
    module->setDelegate(nullptr);
    EXPECT_EQ(module->delegate(), nullptr);
}

TEST(StoreModules, FetchNothingOnceLoadedUnlessARefreshIsAsked) {
    const auto module = BSBasicModule::initWithDic(moduleEntry(45, 6));
    module->setHasFetchedData(true);
    module->fetchChildModuleData();
    // The request object is still null after the call, which shows that the fetch returned before
    // creating one.
    EXPECT_EQ(module->childDAO(), nullptr);
}

// Counts of 0 and -3 are raised to 1, and larger ones are kept as given. Page numbers start at 1,
// so a new list already stands on its first page while holding no books.
TEST(MoreBooksRequests, PageSizeIsAtLeastOne) {
    for (const auto& [count, size] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {18, 18}}) {
        BSMoreBooksDAO dao(count, {}, QString::fromLatin1(BSMoreBooksDAO::kBookRelateFunction));
        EXPECT_EQ(dao.pageSize(), size) << count;
        EXPECT_EQ(dao.currentPage(), 1);
        EXPECT_TRUE(dao.dataArr().isEmpty());
        EXPECT_EQ(dao.funcID(), QStringLiteral("getBookRelate"));
    }
}

} // namespace
