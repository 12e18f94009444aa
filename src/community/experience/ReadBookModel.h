#pragma once
// One book of the books-read list: its id, name and cover address.

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class ReadBookModel {
public:
    ReadBookModel() = default;
    // One element of the reply's "resultList"; a missing or null value gives 0 or nothing.
    explicit ReadBookModel(const QVariantMap& dic);

    double ebookId() const { return ebookId_; }
    const QString& ebookName() const { return ebookName_; }
    const QString& picUrl() const { return picUrl_; }

private:
    double ebookId_ = 0;
    QString ebookName_;
    QString picUrl_;
};

Q_DECLARE_METATYPE(std::shared_ptr<ReadBookModel>)
