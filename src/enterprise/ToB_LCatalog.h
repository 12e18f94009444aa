#pragma once
// A category of the enterprise store's category grid: its id, its caption and its picture,
// read from the server's dictionary by the model mapper (keys of the same names). The store's
// tag cell shows one as a round picture with its caption.

#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtCore/QtGlobal>

#include <memory>

namespace platform {
template <class Model>
class ModelMapper;
} // namespace platform

class ToB_LCatalog {
public:
    // Null when `dictionary` maps to nothing; wrong or missing values read 0 or empty.
    static std::shared_ptr<ToB_LCatalog> modelWithDictionary(const QVariantMap& dictionary);

    qint64 catId() const { return catId_; }
    void setCatId(qint64 id) { catId_ = id; }
    const QString& catName() const { return catName_; }
    void setCatName(const QString& name) { catName_ = name; }
    // The category picture's address.
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }

    // What an image tag shows of it: the caption and the picture.
    const QString& title() const { return catName_; }
    const QString& imageUrl() const { return url_; }

private:
    static const platform::ModelMapper<ToB_LCatalog>& mapper();

    qint64 catId_ = 0;
    QString catName_;
    QString url_;
};
