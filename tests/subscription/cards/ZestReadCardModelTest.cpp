// Read cards and the monthly service as the card and order services describe them.

#include "src/subscription/ZestReadCardModel.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace zestreadcardmodeltest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// The dictionary mixes strings and numbers on purpose: "3" has to come out as the integer 3 in
// readBook, while 180 arrives as a number already. A null entry, as topCount has, must read as 0
// and not upset the other fields.
TEST(ZestReadCardModel, ACardTakesItsFieldsAndToleratesNulls) {
    const QVariantMap dict{
        {QStringLiteral("amountType"), QStringLiteral("2")},
        {QStringLiteral("cardNo"), QStringLiteral("C-1")},
        {QStringLiteral("cardName"), text("半年卡")},
        {QStringLiteral("faceMoney"), 180},
        {QStringLiteral("ebookCount"), QStringLiteral("3")},
        {QStringLiteral("topCount"), QVariant::fromValue(nullptr)},
        {QStringLiteral("statusDesc"), text("使用中")},
        {QStringLiteral("expiryDate"), text("2026-01-01至2026-06-30")},
        {QStringLiteral("serveStartTime"), QStringLiteral("2026-01-01T08:30:00")},
        {QStringLiteral("cardStatus"), 2}};
    const ZestReadCardModel card = ZestReadCardModel::initWithDic(dict);
    EXPECT_FALSE(card.isMonthlyCard);
    EXPECT_EQ(card.cardIdString, QStringLiteral("C-1"));
    EXPECT_EQ(card.cardValue, 180);
    EXPECT_EQ(card.readBook, 3);
    EXPECT_EQ(card.maxBook, 0);
    EXPECT_EQ(card.useDura, text("2026-01-01至2026-06-30"));
    EXPECT_EQ(card.cardStatus, 2);
    // The start time carries no zone, so the expected value is built as local time too; the check
    // then holds in whatever zone the test machine runs.
    EXPECT_DOUBLE_EQ(card.timeBegin,
                     double(QDateTime(QDate(2026, 1, 1), QTime(8, 30)).toSecsSinceEpoch()));
    // The dictionary gives no end time, and a missing time must read as 0.
    EXPECT_DOUBLE_EQ(card.timeEnd, 0);
    EXPECT_EQ(card.amountTypeName(), text("半年卡180天"));
    EXPECT_EQ(card.amountTypeImageName(), QStringLiteral("180DaysCard"));
}

// Codes and states that have a name are checked next to ones that have none: code "6" and states 0
// and 5, just outside 1 to 4, must give an empty text. Code "2" is covered by the test above. The
// streamed code or status tells which row failed.
TEST(ZestReadCardModel, KindsAndMonthlyStatesTable) {
    const std::pair<const char*, const char*> kinds[] = {
        {"1", "季卡90天"}, {"3", "年卡360天"}, {"4", "月卡30天"}, {"5", "体验卡7天"}, {"6", ""}};
    for (const auto& [code, name] : kinds) {
        const ZestReadCardModel card = ZestReadCardModel::initWithDic(
            {{QStringLiteral("amountType"), QString::fromLatin1(code)}});
        EXPECT_EQ(card.amountTypeName(), text(name)) << code;
    }
    const std::pair<int, const char*> states[] = {{0, ""},     {1, "使用中"}, {2, "欠费中"},
                                                  {3, "停用"}, {4, "已取消"}, {5, ""}};
    for (const auto& [status, stateText] : states) {
        // The state comes in as a numeral in a string, such as "2", and must come out as its text;
        // the single serverDate must appear unchanged as the duration.
        const ZestReadCardModel monthly = ZestReadCardModel::initWithDicBaoYue(
            {{QStringLiteral("serverStatusDesc"), QString::number(status)},
             {QStringLiteral("serverDate"), QStringLiteral("2026-05-01")},
             {QStringLiteral("serverId"), 77}});
        EXPECT_TRUE(monthly.isMonthlyCard);
        EXPECT_EQ(monthly.stateType, text(stateText)) << status;
        EXPECT_EQ(monthly.useDura, QStringLiteral("2026-05-01"));
        EXPECT_EQ(monthly.serverId, 77);
    }
}

} // namespace zestreadcardmodeltest
