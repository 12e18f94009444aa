/*
 * Checks the icon view that maps a numeric type to a fixed size and to either a picture or a
 * coloured box with a label. The tests start from the size table, then look at pictures, boxes and
 * label text, since a text can replace the table's width but not its height. Expected widths and
 * positions are worked out from the label's measured bounds, so they follow the font rather than
 * fixed pixel counts.
 */
#include "src/ui/QVIcon.h"
#include "platform/views/Label.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qvicontest {

namespace {

TEST(QVIconTest, SizeTable) {
    struct Case {
        quint64 type;
        QSizeF size;
    };
    // Type 28 and the last three rows expect an empty size; 10012 sits one past the highest sized
    // type here, so a range check that is off by one shows up.
    const Case cases[] = {
        {1, {13, 13}},     {6, {13, 13}},     {7, {60, 13}},     {11, {50, 13}},
        {12, {60, 13}},    {13, {50, 13}},    {14, {50, 17}},    {15, {30, 13}},
        {16, {35, 13}},    {19, {50, 13}},    {20, {50, 17}},    {22, {60, 13}},
        {23, {70, 13}},    {24, {53, 13}},    {27, {13, 13}},    {28, {0, 0}},
        {1001, {17, 13}},  {2001, {22, 11}},  {2006, {22, 11}},  {2007, {26, 13}},
        {2012, {26, 13}},  {2013, {41, 11}},  {2014, {48, 13}},  {2015, {50, 13}},
        {3001, {48, 13}},  {3002, {48, 17}},  {3004, {13, 13}},  {10001, {13, 13}},
        {10006, {13, 13}}, {10007, {11, 11}}, {10010, {11, 11}}, {10011, {23, 23}},
        {500, {0, 0}},     {0, {0, 0}},       {10012, {0, 0}},
    };
    for (const Case& c : cases) {
        // The static lookup and a built icon must agree, because the width test below takes its
        // base size from the static one.
        EXPECT_EQ(QVIcon::iconSizeWithType(c.type), c.size) << c.type;
        QVIcon icon(c.type);
        EXPECT_EQ(icon.iconSize(), c.size) << c.type;
    }
}

// Every type with a picture of its own finds it in the kit's icon set.
TEST(QVIconTest, PicturedTypesFindTheirPicture) {
    for (const quint64 type : {1, 12, 13, 24, 27, 1001, 1002, 2001, 2013, 2015, 3001, 3004}) {
        QVIcon icon(type);
        EXPECT_FALSE(icon.image().isNull()) << type;
    }
    // The stretching ones stretch after their sign.
    QVIcon tag(2013);
    EXPECT_TRUE(tag.image().isResizable());
    // Type 2013 is 41 points wide, so the first 31 hold the sign unstretched and widening happens
    // to the right of them.
    EXPECT_EQ(tag.image().capInsets().left, 31);
    EXPECT_EQ(tag.image().capInsets().top, 5);
    for (const quint64 type : {16, 25, 26, 10001, 10011}) {
        EXPECT_TRUE(QVIcon(type).image().isNull()) << type;
    }
}

TEST(QVIconTest, BoxesOfTheNewTypes) {
    QVIcon blue(10003);
    EXPECT_TRUE(blue.image().isNull());
    EXPECT_EQ(blue.backgroundColor(), QColor(0x4b, 0x9b, 0xfb));
    EXPECT_EQ(blue.cornerRadius(), 1.5);
    // An ASSERT, since the next lines dereference the label and would crash on null.
    ASSERT_NE(blue.textLable(), nullptr);
    EXPECT_EQ(blue.textLable()->font(), platform::systemFont(11));
    EXPECT_EQ(blue.textLable()->textColor(), QColor(Qt::white));

    QVIcon outline(10007);
    EXPECT_EQ(outline.borderWidth(), 0.5);
    EXPECT_EQ(outline.borderColor(), QColor(0xf2, 0x30, 0x30));
    EXPECT_EQ(outline.textLable()->font(), platform::systemFont(9));

    QVIcon large(10011);
    EXPECT_EQ(large.cornerRadius(), 3);
    EXPECT_EQ(large.textLable()->font(), platform::systemFont(12));

    QVIcon bordered(16);
    EXPECT_EQ(bordered.borderWidth(), 0.5);
    EXPECT_EQ(bordered.textLable()->textColor(), QColor(0xf1, 0x53, 0x53));

    // A new type drops the old look and label.
    bordered.setIconType(1);
    EXPECT_EQ(bordered.borderWidth(), 0);
    EXPECT_EQ(bordered.textLable(), nullptr);
    EXPECT_EQ(bordered.iconSize(), QSizeF(13, 13));
    // Going from one boxed type to another must swap the colour; going on to pictured 3001 must
    // also clear radius, colour and label.
    blue.setIconType(10004);
    EXPECT_EQ(blue.backgroundColor(), QColor(0xff, 0x90, 0x1a));
    blue.setIconType(3001);
    EXPECT_EQ(blue.cornerRadius(), 0);
    EXPECT_EQ(blue.backgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(blue.textLable(), nullptr);
}

// The label's width decides the icon's where the text is wider than tall; the origin stays.
TEST(QVIconTest, TextWidensTheIconByItsMargin) {
    struct Case {
        quint64 type;
        QString text;
        qreal margin;
        // True for types that take label width plus margin even when the text is narrow: type 13
        // with "1" becomes label + 22, not its table width of 50.
        bool always;
    };
    const Case cases[] = {
        {25, QStringLiteral("1"), 7, false},          {25, QStringLiteral("12345"), 7, false},
        {26, QStringLiteral("新"), 7, false},         {13, QStringLiteral("满100减20"), 22, true},
        {13, QStringLiteral("1"), 22, true},          {16, QStringLiteral("赠品"), 9, true},
        {10001, QStringLiteral("满减"), 4, false},    {10008, QStringLiteral("包邮"), 2, false},
        {10011, QStringLiteral("已售罄"), 20, false}, {2003, QStringLiteral("赠书"), 14, false},
        {2009, QStringLiteral("秒杀价"), 16, false},  {2013, QStringLiteral("5折"), 33, false},
        {2014, QStringLiteral("8.5折"), 38, false},   {2015, QStringLiteral("9折"), 40, false},
        {1002, QStringLiteral("99+"), 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.text).toStdString());
        QVIcon icon(c.type);
        // The 1 x 1 size is a throwaway that setText must replace, while the origin 3, 4 must
        // survive.
        icon.setFrame(QRectF(3, 4, 1, 1));
        icon.setText(c.text);
        const QSizeF label = icon.textLable()->bounds().size();
        const QSizeF type = QVIcon::iconSizeWithType(c.type);
        // With type 25 and margin 7, a label 30 wide and 14 high gives a width of 37; one 7 wide
        // and 14 high leaves the table's width.
        const bool widens = c.always || label.width() > label.height();
        EXPECT_EQ(icon.frame(),
                  QRectF(3, 4, widens ? label.width() + c.margin : type.width(), type.height()));
        EXPECT_EQ(icon.text(), c.text);
    }
}

TEST(QVIconTest, LabelPlacement) {
    QVIcon narrow(25);
    narrow.setText(QStringLiteral("1"));
    // Guards the case itself: a "1" wider than tall would widen the icon and make the 13 x 13
    // below wrong.
    ASSERT_LE(narrow.textLable()->bounds().width(), narrow.textLable()->bounds().height());
    EXPECT_EQ(narrow.iconSize(), QSizeF(13, 13));
    EXPECT_EQ(narrow.textLable()->frame().center(), QPointF(6.5, 6.5));

    QVIcon coupon(13);
    coupon.setText(QStringLiteral("满100减20"));
    const QSizeF label = coupon.textLable()->bounds().size();
    // The label starts at 18 of the 22-point margin, which leaves 4 points on its right. The y is
    // not truncated here, unlike the two cases below.
    EXPECT_EQ(coupon.textLable()->frame().topLeft(), QPointF(18, (13 - label.height()) / 2));

    QVIcon sale(2010);
    sale.setText(QStringLiteral("抢"));
    const QSizeF saleLabel = sale.textLable()->bounds().size();
    // Truncation drops the half point: a label 10 high gives 1.5, so y is 1.
    EXPECT_EQ(sale.textLable()->frame().topLeft(),
              QPointF(14, std::trunc((13 - saleLabel.height()) / 2)));

    QVIcon centred(10005);
    centred.setText(QStringLiteral("已读"));
    const QSizeF centredLabel = centred.textLable()->bounds().size();
    // The width is read after setText, so the label is centred in the widened icon. Truncation
    // goes towards zero: a label 14 high gives -0.5 and lands on 0, where rounding down would give
    // -1.
    EXPECT_EQ(centred.textLable()->frame().topLeft(),
              QPointF(std::trunc((centred.iconSize().width() - centredLabel.width()) / 2),
                      std::trunc((13 - centredLabel.height()) / 2)));
}

TEST(QVIconTest, UnknownTypeStaysEmpty) {
    QVIcon unknown(500);
    // The text must not give a size to a type that has none.
    unknown.setText(QStringLiteral("文字"));
    EXPECT_EQ(unknown.iconSize(), QSizeF(0, 0));
    EXPECT_TRUE(unknown.image().isNull());

    // A pictured type without a label keeps its frame when given a text.
    QVIcon pictured(7);
    pictured.setText(QStringLiteral("文字"));
    EXPECT_EQ(pictured.iconSize(), QSizeF(60, 13));
    EXPECT_EQ(pictured.textLable(), nullptr);
}

} // namespace

} // namespace qvicontest
