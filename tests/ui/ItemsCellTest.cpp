/*
 * Checks how a list row lays out its title, three sub-lines and picture from a dictionary of
 * values. Each test fills a cell through setupWithDic and reads the frames and texts of its
 * subviews, so no table or window is needed. The title's height depends on which sub-lines have
 * text, and the second sub-line's position depends on the width of the first.
 */
#include "src/ui/ItemsCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "src/util/UtilFunctionTable.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace itemscelltest {

namespace {

// A QVariant() value still inserts its key, which lets a test tell a null entry from an absent
// one.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> values) {
    QVariantMap map;
    for (const auto& [key, value] : values) {
        map.insert(QString::fromLatin1(key), value);
    }
    return map;
}

TEST(ItemsCellTest, TitleAreaFollowsTheSubLines) {
    struct Case {
        const char* what;
        QVariantMap dictionary;
        qreal titleHeight;
        int lines;
    };
    const QString title = QStringLiteral("一本书名很长很长的书");
    // The title starts at y 10. Alone it reaches 60, level with the picture's bottom edge; with
    // only the third line it ends at 45, above that line's y of 47; with a first or second line it
    // ends at 25, above their y of 29.
    const Case cases[] = {
        {"title alone", row({{"title", title}}), 50, 0},
        {"only the third line", row({{"title", title}, {"subTitleC", QStringLiteral("三")}}), 35,
         2},
        {"first line", row({{"title", title}, {"subTitleA", QStringLiteral("甲")}}), 15, 1},
        {"second line", row({{"title", title}, {"subTitleB", QStringLiteral("乙")}}), 15, 1},
        {"null sub-lines count as empty",
         row({{"title", title}, {"subTitleA", QVariant()}, {"subTitleB", QVariant()}}), 50, 0},
    };
    for (const Case& c : cases) {
        ItemsCell cell(platform::TableViewCell::CellStyle::Default, QStringLiteral("itemCell"));
        cell.setupWithDic(c.dictionary);
        EXPECT_EQ(cell.titleLable()->frame(), QRectF(59, 10, 188, c.titleHeight)) << c.what;
        EXPECT_EQ(cell.titleLable()->numberOfLines(), c.lines) << c.what;
        EXPECT_EQ(cell.titleLable()->text(), title);
    }
}

TEST(ItemsCellTest, SubLinesSitSideBySideAndCutAtTheirWidths) {
    ItemsCell cell;
    const QString longA = QStringLiteral("一个非常非常非常非常长的作者名字");
    cell.setupWithDic(row({{"title", QStringLiteral("书")},
                           {"subTitleA", longA},
                           {"subTitleB", QStringLiteral("¥12")},
                           {"subTitleC", QStringLiteral("出版社")}}));
    EXPECT_EQ(cell.subTitleA()->frame(), QRectF(59, 29, 94, 14)) << "cut at 94";
    const QRectF b = cell.subTitleB()->frame();
    EXPECT_EQ(b.x(), 59 + 94) << "B follows A";
    EXPECT_EQ(b.y(), 29);
    EXPECT_GT(b.width(), 0);
    EXPECT_LT(b.width(), 94);
    EXPECT_EQ(cell.subTitleC()->frame().topLeft(), QPointF(59, 47));
    EXPECT_EQ(cell.subTitleA()->text(), longA);
    EXPECT_EQ(cell.subTitleB()->textColor(), QColor(0xf1, 0x53, 0x53));

    // Filling the same cell again must leave nothing of the old row: A shrinks to width 0, so B
    // moves back from 153 to 59 + 0.
    cell.setupWithDic(QVariantMap());
    EXPECT_EQ(cell.subTitleA()->frame().width(), 0);
    EXPECT_EQ(cell.subTitleB()->frame().x(), 59);
    EXPECT_EQ(cell.titleLable()->text(), QString());
}

TEST(ItemsCellTest, AnAddressThatIsNoTextShowsThePlaceholder) {
    const QImage placeholder =
        utilThemedImageNamed(QString::fromLatin1(ItemsCell::kPlaceholderImage)).qimage();
    ASSERT_FALSE(placeholder.isNull()) << "the package holds the placeholder";
    // A number, a null and a list stand for addresses of the wrong type. Each gets a fresh cell,
    // so a picture left from the case before cannot satisfy the check.
    for (const QVariant& address : {QVariant(42), QVariant(), QVariant(QVariantList{1})}) {
        ItemsCell cell;
        cell.setupWithDic(row({{"imageURL", address}, {"title", QStringLiteral("书")}}));
        EXPECT_EQ(cell.imgView()->image().qimage(), placeholder) << address.typeName();
    }
    ItemsCell cell;
    EXPECT_EQ(cell.imgView()->frame(), QRectF(0, 10, 50, 50));
    EXPECT_EQ(cell.imgView()->cornerRadius(), 5);
    EXPECT_TRUE(cell.imgView()->clipsToBounds());
}

} // namespace

} // namespace itemscelltest
