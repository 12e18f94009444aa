#pragma once
// The enterprise ("team") information of the logged-in user's organisation: whether it has
// the team edition, its ids, names, logos, details page and the day the edition ends. A plain
// value built from the server's dictionary or from a keyed archive (the cached copy).

#include "platform/core/Codable.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {
class KeyedUnarchiver;
}

class QVTeamInfoModel : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "QVTeamInfoModel";

    QVTeamInfoModel() = default;
    // `initWithCoder:`: a key missing from an older archive reads 0, false or empty.
    explicit QVTeamInfoModel(const platform::KeyedUnarchiver& coder);
    // From the server's enterprise dictionary; wrong or missing values read 0, false or empty.
    static std::shared_ptr<QVTeamInfoModel> initWithDic(const QVariantMap& dic);

    // Lets keyed archives bring the model back; safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;

    qint64 companyId() const { return companyId_; }
    void setCompanyId(qint64 id) { companyId_ = id; }
    qint64 deptId() const { return deptId_; }
    void setDeptId(qint64 id) { deptId_ = id; }
    bool isCompanyVersion() const { return isCompanyVersion_; }
    void setIsCompanyVersion(bool value) { isCompanyVersion_ = value; }
    // Already formatted for display ("yyyy年MM月dd日"); empty when unknown.
    const QString& endTime() const { return endTime_; }
    void setEndTime(const QString& text) { endTime_ = text; }
    const QString& logoRect() const { return logoRect_; }
    void setLogoRect(const QString& url) { logoRect_ = url; }
    const QString& logoSquare() const { return logoSquare_; }
    void setLogoSquare(const QString& url) { logoSquare_ = url; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& detailUrl() const { return detailUrl_; }
    void setDetailUrl(const QString& url) { detailUrl_ = url; }
    const QString& companyName() const { return companyName_; }
    void setCompanyName(const QString& name) { companyName_ = name; }
    const QString& companyShort() const { return companyShort_; }
    void setCompanyShort(const QString& name) { companyShort_ = name; }

private:
    qint64 companyId_ = 0;
    qint64 deptId_ = 0;
    bool isCompanyVersion_ = false;
    QString endTime_;
    QString logoRect_;
    QString logoSquare_;
    QString title_;
    QString detailUrl_;
    QString companyName_;
    QString companyShort_;
};
