#pragma once
// A sub-category of the store's category tree, read from one entry of a category's
// "childList": its name, the number of its books and the id under which its books and its
// picture are asked. Missing or null numbers read 0.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class EbookTagInfo {
public:
    static std::shared_ptr<EbookTagInfo> initWithQVDict(const QVariantMap& dic);

    const QString& name() const { return name_; }
    const QString& urlName() const { return urlName_; }
    qint64 totalBookCount() const { return totalBookCount_; }
    qint64 catId() const { return catId_; }
    qint64 catType() const { return catType_; }
    qint64 isLeaf() const { return isLeaf_; }

private:
    QString name_;
    QString urlName_;
    qint64 totalBookCount_ = 0;
    qint64 catId_ = 0;
    qint64 catType_ = 0;
    qint64 isLeaf_ = 0;
};
