#pragma once
// A top-level category of the store's category tree, read from one entry of "catList": its
// name (on a phone the short name when the reply gives one), the detail text its owner
// builds from the sub-category names, and its sub-categories in order (none when the entry
// has no "childList"). Missing numbers read 0.

#include "src/store/EbookTagInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class CategoryInfo {
public:
    using Tags = QList<std::shared_ptr<EbookTagInfo>>;
    static constexpr double kHeight = 110;

    static std::shared_ptr<CategoryInfo> initWithQVDic(const QVariantMap& dic,
                                                       const QString& detail);

    const QString& name() const { return name_; }
    const QString& detail() const { return detail_; }
    // Nothing when the entry had no "childList".
    const std::optional<Tags>& tags() const { return tags_; }
    double height() const { return height_; }
    qint64 amount() const { return amount_; }
    qint64 catId() const { return catId_; }
    qint64 catType() const { return catType_; }
    qint64 isLeaf() const { return isLeaf_; }

private:
    QString name_;
    QString detail_;
    std::optional<Tags> tags_;
    double height_ = kHeight;
    qint64 amount_ = 0;
    qint64 catId_ = 0;
    qint64 catType_ = 0;
    qint64 isLeaf_ = 0;
};
