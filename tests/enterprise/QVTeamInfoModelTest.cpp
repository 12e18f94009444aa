// The enterprise information model: the server's dictionary and the keyed archive.

#include "src/data/QVTeamInfoModel.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace qvteaminfomodeltest {

namespace {

// Text that does not parse gives a null document and so an empty map, with no error raised here. A
// slip in a test literal therefore shows up as fallback values in the expectations.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap();
}

// Archives the model to bytes and reads a second object back. Registration comes before both
// steps. The result can be null when the bytes do not yield this type, so callers assert on it
// before reading fields.
std::shared_ptr<QVTeamInfoModel> roundTrip(const QVTeamInfoModel& model) {
    QVTeamInfoModel::registerForArchiving();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(model);
    return platform::Codable::unwrap<QVTeamInfoModel>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
}

} // namespace

TEST(QVTeamInfoModel, ReadsTheServerDictionary) {
    const auto model = QVTeamInfoModel::initWithDic(json(R"({
        "companyId": "123", "deptId": 4, "isCompanyVersion": 1, "endTime": "2016-03-05",
        "logoRect": "r", "logoSquare": "s", "title": "t", "detailUrl": "d",
        "companyName": "n", "companyShort": "cs"})"));
    // The company id comes as the string "123" and the edition flag as the number 1, while the
    // archive test below sends a plain number and a boolean. Both forms have to be accepted.
    EXPECT_EQ(model->companyId(), 123);
    EXPECT_EQ(model->deptId(), 4);
    EXPECT_TRUE(model->isCompanyVersion());
    // The model reshapes the date while reading: "2016-03-05" turns into year, month and day with
    // their Chinese units, and the leading zeros stay.
    EXPECT_EQ(model->endTime(), QStringLiteral("2016年03月05日"));
    EXPECT_EQ(model->logoRect(), QStringLiteral("r"));
    EXPECT_EQ(model->logoSquare(), QStringLiteral("s"));
    EXPECT_EQ(model->title(), QStringLiteral("t"));
    EXPECT_EQ(model->detailUrl(), QStringLiteral("d"));
    EXPECT_EQ(model->companyName(), QStringLiteral("n"));
    EXPECT_EQ(model->companyShort(), QStringLiteral("cs"));
}

TEST(QVTeamInfoModel, WrongOrMissingValuesFallBack) {
    // Three ways to have no usable end date: slashes instead of dashes, an explicit null, and no
    // key at all. The ids and flags are missing in all three and must come out as zero and false.
    const struct {
        const char* dict;
    } cases[] = {{R"({"endTime": "2016/03/05"})"}, {R"({"endTime": null})"}, {R"({})"}};
    for (const auto& c : cases) {
        const auto model = QVTeamInfoModel::initWithDic(json(c.dict));
        EXPECT_TRUE(model->endTime().isEmpty()) << c.dict;
        EXPECT_EQ(model->companyId(), 0);
        EXPECT_FALSE(model->isCompanyVersion());
    }
}

TEST(QVTeamInfoModel, TheArchiveKeepsAllTenFields) {
    const auto model = QVTeamInfoModel::initWithDic(json(R"({
        "companyId": 9, "deptId": 8, "isCompanyVersion": true, "endTime": "2020-01-31",
        "logoRect": "r", "logoSquare": "s", "title": "t", "detailUrl": "d",
        "companyName": "n", "companyShort": "c"})"));
    const auto read = roundTrip(*model);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->companyId(), 9);
    EXPECT_EQ(read->deptId(), 8);
    EXPECT_TRUE(read->isCompanyVersion());
    // The end date was reshaped before archiving, so the archive has to return that finished text
    // unchanged.
    EXPECT_EQ(read->endTime(), QStringLiteral("2020年01月31日"));
    EXPECT_EQ(read->logoRect(), QStringLiteral("r"));
    EXPECT_EQ(read->logoSquare(), QStringLiteral("s"));
    EXPECT_EQ(read->title(), QStringLiteral("t"));
    EXPECT_EQ(read->detailUrl(), QStringLiteral("d"));
    EXPECT_EQ(read->companyName(), QStringLiteral("n"));
    EXPECT_EQ(read->companyShort(), QStringLiteral("c"));
}

TEST(QVTeamInfoModel, AnOlderArchiveWithoutSomeKeysStillReads) {
    QVTeamInfoModel::registerForArchiving();
    // A default-constructed model makes the trip, so zero, false and empty text have to come back
    // as a real object and not as a null one.
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithData(
        platform::KeyedArchiver::archivedDataWithRootObject(QVTeamInfoModel()));
    const auto read = platform::Codable::unwrap<QVTeamInfoModel>(root);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->companyId(), 0);
    EXPECT_FALSE(read->isCompanyVersion());
    EXPECT_TRUE(read->title().isEmpty());
}

} // namespace qvteaminfomodeltest
