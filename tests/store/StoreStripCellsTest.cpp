// The tag, cover-strip and special-collection cells: their sizes and insets per screen kind,
// what a tag cell shows for each object it is given (also when reused), the tablet's tag
// alignment, the strip's covers and spacing and what a tap on a cover opens, and the
// collection rows' separators.

#include "src/data/BookModel.h"
#include "src/enterprise/ToB_LCatalog.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBasicModule.h"
#include "src/store/BSBookCoverWithPricesCell.h"
#include "src/store/BSBookSet.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSFatTagCell.h"
#include "src/store/BSScrollBookCoverCell.h"
#include "src/store/BSSpecialCollectionCell.h"
#include "src/store/BSSpecialCollectionView.h"
#include "src/store/BSTag.h"
#include "src/store/BSTagCell.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewCell.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"

#include "tests/app/RootTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace storestripcellstest {

namespace {

using platform::EdgeInsets;
using platform::EventInjector;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The device of one case, with the app's kept screen kind forgotten around it.
class Device {
public:
    // The override is built before the body runs, so the forgotten kind is worked out again from
    // the new device and not from the one before.
    explicit Device(const char* name)
        : override_(QString::fromLatin1(name)) {
        QEBConstants::forgetDeviceType();
    }
    // The body runs before the override member is destroyed, and nothing asks for the kind in
    // between. The next question after this object is gone therefore sees the restored device.
    ~Device() { QEBConstants::forgetDeviceType(); }

private:
    // Holds the chosen device for exactly as long as this object lives, which is why tests keep a
    // named Device on the stack.
    platform::DeviceProfile::Override override_;
};

// Answers the address the view was asked to load, not the picture itself, so the tests can use
// files that do not exist.
QUrl pictureOf(const platform::ImageView& view) {
    return platform::webimage::imageURL(view);
}

// The address is made from the id: tag 1 gets tag-1.png. Two tags with different ids can thus be
// told apart by their picture as well as by their caption.
std::shared_ptr<BSTag> tag(qint64 sid, const char* name) {
    auto made = std::make_shared<BSTag>();
    made->setSid(sid);
    made->setTagName(text(name));
    made->setImgUri(QStringLiteral("file:///nowhere/tag-%1.png").arg(sid));
    return made;
}

// The address has a prefix of its own, so a banner and a tag with the same id still differ in
// their picture.
std::shared_ptr<BSBanner> banner(qint64 sid, const char* name) {
    auto made = std::make_shared<BSBanner>();
    made->setSid(sid);
    made->setName(text(name));
    made->setImgUri(QStringLiteral("file:///nowhere/banner-%1.png").arg(sid));
    return made;
}

// ---- Tag cells ----

struct TagMetricsCase {
    const char* device;
    QSizeF size;
    // The wider variant of the tag cell; its height is the same as the plain one's on each screen.
    QSizeF fatSize;
    EdgeInsets insets;
    double pictureCentre; // the picture's and caption's centre x
    double captionHeight;
};

class TagMetrics : public ::testing::TestWithParam<TagMetricsCase> {};

TEST_P(TagMetrics, SizesInsetsAndViews) {
    const Device device(GetParam().device);
    // The size passed in is absurdly large on purpose: the result depends on the screen kind
    // alone.
    EXPECT_EQ(BSTagCell::itemSizeInsize(QSizeF(999, 999)), GetParam().size);
    const QSizeF fat = BSFatTagCell::itemSizeInsize(QSizeF());
    // Compared as floating point values, because the large tablet's sizes come out as fractions.
    EXPECT_DOUBLE_EQ(fat.width(), GetParam().fatSize.width());
    EXPECT_DOUBLE_EQ(fat.height(), GetParam().fatSize.height());
    EXPECT_EQ(BSTagCell::edgeInsets(), GetParam().insets);
    // Both cell kinds share the insets, so a section can switch between them without its edges
    // moving.
    EXPECT_EQ(BSFatTagCell::edgeInsets(), GetParam().insets);
    EXPECT_EQ(BSTagCell::minimumInteritemSpacing(), 0);

    BSTagCell cell;
    EXPECT_EQ(cell.imageView()->bounds().size(), QSizeF(48, 48));
    EXPECT_EQ(cell.imageView()->frame().top(), 8);
    EXPECT_DOUBLE_EQ(cell.imageView()->center().x(), GetParam().pictureCentre);
    // Half of the 48 point side, which makes the square round.
    EXPECT_EQ(cell.imageView()->cornerRadius(), 24) << "a circle";
    EXPECT_DOUBLE_EQ(cell.textLabel()->frame().width(), GetParam().size.width());
    // The caption begins right where the picture ends, 8 + 48. With its height of 28 it reaches
    // the cell's bottom at 84, and on tablets 56 + 30 gives 86.
    EXPECT_EQ(cell.textLabel()->frame().top(), 56);
    EXPECT_EQ(cell.textLabel()->frame().height(), GetParam().captionHeight);
    // Caption and picture share the middle of the plain cell: 36 is half of 72, and 47.88 half of
    // 95.76.
    EXPECT_DOUBLE_EQ(cell.textLabel()->center().x(), GetParam().pictureCentre);
    EXPECT_EQ(cell.textLabel()->numberOfLines(), 1);
}

// On the large tablet only horizontal measures grow, by 1.33: 72 becomes 95.76, 88 becomes 117.04,
// 32 becomes 42.56. The heights and the vertical insets of 40 stay as on the other tablet.
INSTANTIATE_TEST_SUITE_P(
    Screens, TagMetrics,
    ::testing::Values(
        // 750 pixels wide: the wide sides.
        TagMetricsCase{"phone", {72, 84}, {88, 84}, {16, 32, 16, 32}, 36, 28},
        // 1242 pixels wide: the wide sides too.
        TagMetricsCase{"phone-large", {72, 84}, {88, 84}, {16, 32, 16, 32}, 36, 28},
        // Any other phone: narrow sides.
        TagMetricsCase{"phone-small", {72, 84}, {88, 84}, {16, 16, 16, 16}, 36, 28},
        TagMetricsCase{"tablet", {72, 86}, {88, 86}, {40, 32, 40, 32}, 36, 30},
        // The large tablet screen: a third larger across.
        TagMetricsCase{
            "tablet-large", {95.76, 86}, {117.04, 86}, {40, 42.56, 40, 42.56}, 47.88, 30}));

TEST(TagCell, ShowsATagABannerOrAnEnterpriseCategory) {
    BSTagCell cell;
    const auto first = tag(1, "小说");
    // Passed as the base class, so the cell itself has to find out which kind of object it holds.
    cell.setObj(std::static_pointer_cast<BSBasicObject>(first));
    EXPECT_EQ(cell.bsTag(), first);
    EXPECT_EQ(cell.textLabel()->text(), text("小说"));
    EXPECT_EQ(pictureOf(*cell.imageView()), QUrl(first->imgUri()));

    const auto small = banner(2, "限时免费");
    cell.setObj(std::static_pointer_cast<BSBasicObject>(small));
    EXPECT_EQ(cell.banner(), small);
    EXPECT_EQ(cell.textLabel()->text(), text("限时免费"));
    EXPECT_EQ(pictureOf(*cell.imageView()), QUrl(small->imgUri()));

    const auto category = ToB_LCatalog::modelWithDictionary(
        {{QStringLiteral("catId"), 12},
         {QStringLiteral("catName"), text("管理")},
         {QStringLiteral("url"), QStringLiteral("file:///nowhere/category-12.png")}});
    // Building from a dictionary can yield null, and the lines after this one go through the
    // pointer.
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->catId(), 12);
    cell.setObj(category);
    EXPECT_EQ(cell.catalog(), category);
    EXPECT_EQ(cell.textLabel()->text(), text("管理"));
    EXPECT_EQ(pictureOf(*cell.imageView()),
              QUrl(QStringLiteral("file:///nowhere/category-12.png")));

    // An object of another class changes nothing.
    cell.setObj(std::static_pointer_cast<BSBasicObject>(std::make_shared<BSBookSet>()));
    // Both the object kept and the caption drawn stay those of the category; a book set neither
    // blanks the cell nor replaces what it remembers.
    EXPECT_EQ(cell.catalog(), category);
    EXPECT_EQ(cell.textLabel()->text(), text("管理"));
}

TEST(TagCell, TheSameObjectKeepsWhatShowsAndAnEarlierOneShowsAgain) {
    BSTagCell cell;
    const auto shownTag = tag(1, "历史");
    cell.setBsTag(shownTag);
    // The same object handed out again is not drawn again.
    shownTag->setTagName(text("改名"));
    cell.setBsTag(shownTag);
    // The caption is still the name read at the first call, which shows that the second one was
    // skipped by object identity.
    EXPECT_EQ(cell.textLabel()->text(), text("历史"));

    // A cell of a row that mixes banners and tags, reused back and forth.
    const auto shownBanner = banner(2, "新书");
    cell.setBanner(shownBanner);
    EXPECT_EQ(cell.textLabel()->text(), text("新书"));
    cell.setBsTag(tag(3, "哲学"));
    EXPECT_EQ(cell.textLabel()->text(), text("哲学"));
    // The same banner object as two steps before. If the cell still remembered it while showing
    // the tag, this call would count as a repeat and the tag's caption would stay. Showing one
    // kind must therefore forget the other.
    cell.setBanner(shownBanner);
    EXPECT_EQ(cell.textLabel()->text(), text("新书")) << "the banner shows again, not the tag";
    EXPECT_EQ(pictureOf(*cell.imageView()), QUrl(shownBanner->imgUri()));
    // The forgetting works in this direction too: once a banner shows, no tag is left behind.
    EXPECT_EQ(cell.bsTag(), nullptr);
}

struct AlignmentCase {
    const char* device;
    // The centre x of picture and caption without and with right alignment.
    double centreNo;
    double centreYes;
};

class TagAlignment : public ::testing::TestWithParam<AlignmentCase> {};

// The cell is switched on and back off, because a reused cell must return to its normal place and
// not move further each time.
TEST_P(TagAlignment, TabletsMoveTheFirstTagOfARowInwards) {
    const Device device(GetParam().device);
    BSFatTagCell cell;
    cell.setRightAlignment(true);
    EXPECT_TRUE(cell.rightAlignment());
    EXPECT_DOUBLE_EQ(cell.imageView()->center().x(), GetParam().centreYes);
    EXPECT_DOUBLE_EQ(cell.textLabel()->center().x(), GetParam().centreYes);
    cell.setRightAlignment(false);
    EXPECT_DOUBLE_EQ(cell.imageView()->center().x(), GetParam().centreNo);
    EXPECT_DOUBLE_EQ(cell.textLabel()->center().x(), GetParam().centreNo);
}

// The move equals the extra width of the fat cell over the plain one: on the tablet 88 - 72 = 16
// takes 36 to 52, on the large tablet 117.04 - 95.76 = 21.28 takes 47.88 to 69.16. Phones do not
// move at all.
INSTANTIATE_TEST_SUITE_P(Screens, TagAlignment,
                         ::testing::Values(AlignmentCase{"phone", 36, 36},
                                           AlignmentCase{"tablet", 36, 52},
                                           AlignmentCase{"tablet-large", 47.88, 69.16}));

// ---- Special collections ----

struct CollectionCase {
    const char* device;
    double height;
    // Where the separator begins, so that it stays clear of the picture at the left.
    double lineStart;
    // How far the separator stops short of the right edge.
    double tailInset;
};

class CollectionRows : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(CollectionRows, SeparatorUnderTheTextColumnButNotUnderTheLastRow) {
    const Device device(GetParam().device);
    const double width = 320;
    // The width is passed through and the height offered is ignored in favour of the device's row
    // height.
    EXPECT_EQ(BSSpecialCollectionCell::itemSizeInsize(QSizeF(width, 999)),
              QSizeF(width, GetParam().height));
    EXPECT_EQ(BSSpecialCollectionCell::edgeInsets(), EdgeInsets());
    EXPECT_EQ(BSSpecialCollectionCell::minimumInteritemSpacing(), 0);

    BSSpecialCollectionCell cell;
    // The frame has to be set before the separator is asked for, since the line's end and its
    // height come from the row's size.
    cell.setFrame(QRectF(0, 0, width, GetParam().height));
    EXPECT_EQ(cell.scView()->frame(), QRectF(0, 0, width, GetParam().height));
    EXPECT_EQ(cell.scView()->underLineTailInset(), GetParam().tailInset);

    cell.setDrawUnderLine(true);
    // The line lies on the row's bottom edge: from 72 to 320 at height 64 on the phone, from 108
    // to 320 - 24 = 296 at height 92 on the tablet.
    EXPECT_EQ(cell.scView()->underLine(), QLineF(GetParam().lineStart, GetParam().height,
                                                 width - GetParam().tailInset, GetParam().height));
    cell.setDrawUnderLine(false); // the last row of its section
    // A null line has equal end points, so nothing is drawn; switching off also has to undo the
    // line set just before.
    EXPECT_TRUE(cell.scView()->underLine().isNull());
}

INSTANTIATE_TEST_SUITE_P(Screens, CollectionRows,
                         ::testing::Values(CollectionCase{"phone", 64, 72, 0},
                                           CollectionCase{"tablet", 92, 108, 24}));

TEST(CollectionRows, ShowTheSetsNameNoteAndPicture) {
    auto info = std::make_shared<BSBooksInfo>();
    info->setName(text("唐诗三百首"));
    info->setNote(text("历代传诵的名篇"));
    info->setImgUri(QStringLiteral("file:///nowhere/collection.png"));
    auto set = std::make_shared<BSBookSet>();
    // Name, note and picture belong to the info object; the row reaches them through the set.
    set->setBooksInfo(info);
    BSSpecialCollectionCell cell(QRectF(0, 0, 320, 64));
    cell.updateViewWithBSBookSet(set);
    EXPECT_EQ(cell.scView()->titleLabel()->text(), text("唐诗三百首"));
    EXPECT_EQ(cell.scView()->subLabel()->text(), text("历代传诵的名篇"));
    EXPECT_EQ(pictureOf(*cell.scView()->avatarView()),
              QUrl(QStringLiteral("file:///nowhere/collection.png")));
}

// ---- The special-price strip ----

std::shared_ptr<BSBasicModule> specialPrices(int books, qint64 firstId = 101) {
    auto info = std::make_shared<BSBooksInfo>();
    // This id comes back as the fid parameter when the whole list is opened.
    info->setSid(88);
    info->setName(text("限时特价"));
    auto set = std::make_shared<BSBookSet>();
    set->setBooksInfo(info);
    QList<std::shared_ptr<BookModel>> list;
    for (int at = 0; at < books; ++at) {
        auto book = std::make_shared<BookModel>();
        // Ids run 101, 102, 103 and so on, and firstId replaces just the first. For example,
        // specialPrices(2, 0) gives the ids 0 and 102.
        book->setBookID(at == 0 ? firstId : 101 + at);
        book->setTitle(text("书%1").arg(at + 1));
        book->setPrice(30);
        book->setQvPrice(9.9f);
        list.append(book);
    }
    set->setBooks(list);
    auto module = std::make_shared<BSBasicModule>();
    module->setSid(5);
    module->setModuleType(BSBasicModule::kTypeSpecialPrices);
    module->setBookset(set);
    return module;
}

// A strip on the phone root's window, over the shelf tab, and what a tap pushed there.
class StripTest {
public:
    // The root is shown first, because its window supplies the width for the strip and is also the
    // view the strip is put into.
    explicit StripTest(const char* device)
        : device_(device) {
        root = fixture.showRoot();
        strip = new BSScrollBookCoverCell();
        const double width = fixture.roots->ownedWindow->bounds().width();
        strip->setFrame(
            QRectF(QPointF(0, 100), BSScrollBookCoverCell::itemSizeInsize(QSizeF(width, 600))));
        fixture.roots->ownedWindow->addSubview(strip);
    }
    // Must run before covers() or tap(): the strip is laid out first, then its collection view,
    // and the cover cells are looked up only after that.
    void show(const std::shared_ptr<BSBasicModule>& module) {
        strip->setModule(module);
        strip->layoutIfNeeded();
        strip->collectionView()->layoutIfNeeded();
    }
    // The covers' frames in the strip, in item order.
    std::vector<QRectF> covers() const {
        std::vector<QRectF> frames;
        for (int item = 0; item < int(strip->books().size()); ++item) {
            // An item that has no cell at the moment is left out, so the result can be shorter
            // than the list of books. A position in the result matches the item number as long as
            // no earlier item is missing.
            if (platform::CollectionViewCell* cell =
                    strip->collectionView()->cellForItem(platform::IndexPath::forItem(item, 0))) {
                frames.push_back(cell->frame());
            }
        }
        return frames;
    }
    // Taps the cover at `item` and answers the page that came on top of the selected tab.
    platform::ViewController* tap(int item) {
        // at() throws when the cover is not there, so a wrong item number ends the test instead of
        // tapping somewhere else.
        const QRectF cover = covers().at(item);
        EventInjector injector(fixture.roots->ownedWindow.get());
        // The cover's centre is in the collection view's coordinates and has to be turned into the
        // window's, where the tap is injected.
        injector.tap(strip->collectionView()->convertPointToView(cover.center(), nullptr));
        // Lets the push finish before the page stack is read.
        roottest::settle();
        auto* tab = qobject_cast<platform::NavigationController*>(root->selectedViewController());
        // One page on the stack is the tab's own, so only a second one counts as opened. Null
        // means that nothing was pushed. Pages are not popped again, so a second tap in the same
        // test still sees the page of the first.
        return tab && tab->viewControllers().size() > 1 ? tab->topViewController() : nullptr;
    }

    // Declared before the fixture, so the device is chosen before the root is built and is given
    // back only after the root is gone.
    Device device_;
    roottest::ShellFixture fixture;
    MainTabBarVCForiPhone* root = nullptr;
    BSScrollBookCoverCell* strip = nullptr;
};

TEST(CoverStrip, SizedByACoverWithBothPrices) {
    const Device device("phone");
    // The width is the one offered, while the height is that of a single cover cell with its
    // prices; the 999 has no effect.
    EXPECT_EQ(BSScrollBookCoverCell::itemSizeInsize(QSizeF(375, 999)),
              QSizeF(375, BSBookCoverWithPricesCell::itemSizeInsize(QSizeF()).height()));
    EXPECT_EQ(BSScrollBookCoverCell::edgeInsets(), EdgeInsets());
    EXPECT_EQ(BSScrollBookCoverCell::minimumInteritemSpacing(), 0);
}

TEST(CoverStrip, FourBooksOnTheLargePhoneOpenTheTappedBook) {
    StripTest test("phone-large");
    test.show(specialPrices(4));
    EXPECT_FALSE(test.strip->isMoreBooks()) << "4 covers make one row here";
    const std::vector<QRectF> covers = test.covers();
    // All four must have a cell, otherwise the positions checked in the loop would not match the
    // items.
    ASSERT_EQ(covers.size(), 4u);
    const QSizeF cover = BSBookCoverWithPricesCell::itemSizeInsize(QSizeF());
    const double spacing = BSBookSetTitleCell::minimumInteritemSpacing();
    for (std::size_t at = 0; at < covers.size(); ++at) {
        // The first cover starts at 16, and each further one is a cover width plus the full
        // spacing to the right.
        EXPECT_DOUBLE_EQ(covers[at].left(), 16 + at * (cover.width() + spacing)) << at;
        EXPECT_EQ(covers[at].size(), cover);
    }

    platform::ViewController* page = test.tap(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("BookSlideVC2"));
    // Item 2 is the third book, and 101 + 2 is 103. The page also has to know that it was reached
    // from a special price.
    EXPECT_EQ(page->property("bookId").toLongLong(), 103);
    EXPECT_TRUE(page->property("fromSpecialPrice").toBool());
}

TEST(CoverStrip, FiveBooksOnTheLargePhoneStandCloserAndOpenTheSpecialPriceList) {
    StripTest test("phone-large");
    test.show(specialPrices(5));
    EXPECT_TRUE(test.strip->isMoreBooks());
    const std::vector<QRectF> covers = test.covers();
    // The fifth cover may lie outside the strip and have no cell, so only the two covers needed
    // for the gap are required.
    ASSERT_GE(covers.size(), 2u);
    const double spacing = BSBookSetTitleCell::minimumInteritemSpacing();
    // Half the usual gap applies as soon as there are more books than a row holds.
    EXPECT_DOUBLE_EQ(covers[1].left() - covers[0].right(), spacing / 2);

    // The tap is on the second book, yet it opens the list: with more books than a row, a cover
    // stands for the whole set.
    platform::ViewController* page = test.tap(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("BSMoreBooksVC"));
    EXPECT_TRUE(page->property("isSpecialPriceType").toBool());
    EXPECT_EQ(page->property("functionId").toString(), QStringLiteral("getBookRelate"));
    const QVariantMap params = page->property("netWorkParams").toMap();
    // The list is requested with the id of the set's info, not the module's id of 5.
    EXPECT_EQ(params.value(QStringLiteral("fid")).toLongLong(), 88);
    EXPECT_EQ(params.value(QStringLiteral("type")).toString(), QStringLiteral("specialPrice"));
}

// The limit depends on the screen. Four books are exactly one row on the large phone, but one too
// many here, where a row holds three.
TEST(CoverStrip, FourBooksOnAnotherPhoneAreMoreThanARow) {
    const Device device("phone");
    BSScrollBookCoverCell strip;
    strip.setModule(specialPrices(4));
    EXPECT_TRUE(strip.isMoreBooks()) << "3 covers make a row";
    strip.setModule(specialPrices(3));
    EXPECT_FALSE(strip.isMoreBooks());
    // Three books have the items 0 to 2, so item 3 is the first one past the end.
    EXPECT_EQ(strip.pageForItem(3)->objectName(), QStringLiteral("BSMoreBooksVC"))
        << "past the last book the whole list opens";
}

TEST(CoverStrip, ABookWithoutIdOpensNothing) {
    StripTest test("phone");
    test.show(specialPrices(2, 0));
    // The cover without an id is tapped first, because it must leave the stack as it was. In the
    // other order, the page opened by the second book would still be on top and be taken for its
    // result.
    EXPECT_EQ(test.tap(0), nullptr);
    EXPECT_NE(test.tap(1), nullptr);
}

TEST(CoverStrip, TheSameModuleOrTheSameBooksDoNotReload) {
    const Device device("phone");
    BSScrollBookCoverCell strip(QRectF(0, 0, 375, 300));
    const auto module = specialPrices(3);
    strip.setModule(module);
    // A copy of the list, whose elements are pointers, so the later comparisons are about the same
    // book objects.
    const auto shown = strip.books();
    // The set's list changes on the module object, which the page hands out again.
    module->bookset()->setBooks(specialPrices(1)->bookset()->books());
    strip.setModule(module);
    // The module now holds a one-book list, but the strip keeps the three it took when the module
    // first arrived. A changed set needs a new module object to show.
    EXPECT_EQ(strip.books(), shown);
    // A separate list object with the same books, to go through the setter directly instead of
    // through a module.
    strip.setBooks(QList<std::shared_ptr<BookModel>>(shown));
    EXPECT_EQ(strip.books(), shown);
}

TEST(CoverStrip, WithoutAListHeaderTheWholeListDoesNotOpen) {
    const Device device("phone");
    BSScrollBookCoverCell strip;
    auto module = specialPrices(5);
    // The list request takes its fid from this info object, so without it there is nothing to ask
    // for.
    module->bookset()->setBooksInfo(nullptr);
    strip.setModule(module);
    // Five books are more than a row, so any cover would lead to the whole list; the answer is
    // null rather than the single book's page.
    EXPECT_EQ(strip.pageForItem(0), nullptr);
}

} // namespace

} // namespace storestripcellstest
