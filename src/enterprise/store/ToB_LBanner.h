#pragma once
// A banner of the reading room's carousel: the picture and the page it links to, read from the
// server's dictionary by the model mapper (keys of the same names). The carousel reads it
// through the store's banner surface (picture, link, id).

#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtCore/QtGlobal>

#include <memory>

class BSBanner;

namespace platform {
template <class Model>
class ModelMapper;
} // namespace platform

class ToB_LBanner {
public:
    // Null when `dictionary` maps to nothing; missing values read empty.
    static std::shared_ptr<ToB_LBanner> modelWithDictionary(const QVariantMap& dictionary);

    // The link.
    const QString& detailUrl() const { return detailUrl_; }
    void setDetailUrl(const QString& url) { detailUrl_ = url; }
    // The picture.
    const QString& imageUrl() const { return imageUrl_; }
    void setImageUrl(const QString& url) { imageUrl_ = url; }

    // The store's banner surface: the picture, the link, and an id made of both texts.
    const QString& imgUri() const { return imageUrl_; }
    const QString& relateLink() const { return detailUrl_; }
    qint64 sid() const;
    // A store banner of the same picture, link and id whose tap opens the link as a web page,
    // for the store's carousel.
    std::shared_ptr<BSBanner> storeBanner() const;

private:
    static const platform::ModelMapper<ToB_LBanner>& mapper();

    QString detailUrl_;
    QString imageUrl_;
};
