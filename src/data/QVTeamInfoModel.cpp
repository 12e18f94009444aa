/*
 * Builds the team information from a server dictionary or a keyed archive, and writes it back to
 * an archive. Both sources use the same key names, but the end day differs: initWithDic()
 * reformats the server's text for display, while the archive stores and returns the display text
 * unchanged. Archiving relies on one class name for registration and encoding.
 */
#include "src/data/QVTeamInfoModel.h"

#include "src/data/ServerValue.h"
#include "src/util/DateUtil.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QLocale>

namespace {

// These keys name both the server's fields and the archive's entries. Changing one affects both,
// and copies archived under the old key would then lose that value on reading.
const QString kCompanyId = QStringLiteral("companyId");
const QString kDeptId = QStringLiteral("deptId");
const QString kIsCompanyVersion = QStringLiteral("isCompanyVersion");
const QString kEndTime = QStringLiteral("endTime");
const QString kLogoRect = QStringLiteral("logoRect");
const QString kLogoSquare = QStringLiteral("logoSquare");
const QString kTitle = QStringLiteral("title");
const QString kDetailUrl = QStringLiteral("detailUrl");
const QString kCompanyName = QStringLiteral("companyName");
const QString kCompanyShort = QStringLiteral("companyShort");

// The server's form of the end day, and the form the screens show.
constexpr char kServerEndTimeFormat[] = "yyyy-MM-dd";
// Holds characters outside Latin-1, so it is converted with fromUtf8(); fromLatin1(), enough for
// the server's format, would garble them.
constexpr char kShownEndTimeFormat[] = "yyyy年MM月dd日";

QString text(const QVariantMap& dic, const QString& key) {
    return ServerValue::toText(ServerValue::at(dic, key));
}

} // namespace

// Each key and type here must match encode(). The end day is taken as it stands, since it was
// already formatted before archiving.
QVTeamInfoModel::QVTeamInfoModel(const platform::KeyedUnarchiver& coder)
    : companyId_(coder.decodeInt64(kCompanyId))
    , deptId_(coder.decodeInt64(kDeptId))
    , isCompanyVersion_(coder.decodeBool(kIsCompanyVersion))
    , endTime_(coder.decodeString(kEndTime))
    , logoRect_(coder.decodeString(kLogoRect))
    , logoSquare_(coder.decodeString(kLogoSquare))
    , title_(coder.decodeString(kTitle))
    , detailUrl_(coder.decodeString(kDetailUrl))
    , companyName_(coder.decodeString(kCompanyName))
    , companyShort_(coder.decodeString(kCompanyShort)) {}

std::shared_ptr<QVTeamInfoModel> QVTeamInfoModel::initWithDic(const QVariantMap& dic) {
    auto model = std::make_shared<QVTeamInfoModel>();
    model->companyId_ = ServerValue::toInt64(ServerValue::at(dic, kCompanyId));
    model->deptId_ = ServerValue::toInt64(ServerValue::at(dic, kDeptId));
    model->isCompanyVersion_ = ServerValue::toBool(ServerValue::at(dic, kIsCompanyVersion));
    const QDateTime end =
        DateUtil::dateFromString(text(dic, kEndTime), QString::fromLatin1(kServerEndTimeFormat));
    // A missing or unparsable day leaves endTime_ empty, which readers take as unknown.
    if (end.isValid()) {
        const platform::DateFormatter shown(QString::fromUtf8(kShownEndTimeFormat),
                                            QLocale::system().name());
        model->endTime_ = shown.format(end);
    }
    model->logoRect_ = text(dic, kLogoRect);
    model->logoSquare_ = text(dic, kLogoSquare);
    model->title_ = text(dic, kTitle);
    model->detailUrl_ = text(dic, kDetailUrl);
    model->companyName_ = text(dic, kCompanyName);
    model->companyShort_ = text(dic, kCompanyShort);
    return model;
}

// Registers the same name that className() returns, so the two must change together; a new name
// would also no longer match archives written under the old one.
void QVTeamInfoModel::registerForArchiving() {
    platform::CodableRegistry::registerClass<QVTeamInfoModel>(
        QString::fromLatin1(kArchiveClassName));
}

QString QVTeamInfoModel::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

// A new field needs a line here and one in the decoding constructor, or it falls back to its
// default after a round trip through the cache.
void QVTeamInfoModel::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeInt64(kCompanyId, companyId_);
    archiver.encodeInt64(kDeptId, deptId_);
    archiver.encodeBool(kIsCompanyVersion, isCompanyVersion_);
    archiver.encodeString(kEndTime, endTime_);
    archiver.encodeString(kLogoRect, logoRect_);
    archiver.encodeString(kLogoSquare, logoSquare_);
    archiver.encodeString(kTitle, title_);
    archiver.encodeString(kDetailUrl, detailUrl_);
    archiver.encodeString(kCompanyName, companyName_);
    archiver.encodeString(kCompanyShort, companyShort_);
}
