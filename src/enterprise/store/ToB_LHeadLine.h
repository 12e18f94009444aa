#pragma once
// A notice of the reading room's headline ticker, read from the server's dictionary by the
// model mapper (keys of the same names).

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {
template <class Model>
class ModelMapper;
} // namespace platform

class ToB_LHeadLine {
public:
    // Null when `dictionary` maps to nothing; missing values read empty.
    static std::shared_ptr<ToB_LHeadLine> modelWithDictionary(const QVariantMap& dictionary);

    const QString& author() const { return author_; }
    void setAuthor(const QString& author) { author_ = author; }
    // The page the notice opens.
    const QString& detailUrl() const { return detailUrl_; }
    void setDetailUrl(const QString& url) { detailUrl_ = url; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& time() const { return time_; }
    void setTime(const QString& time) { time_ = time; }

    // What the notice reads as: its title.
    const QString& description() const { return title_; }

private:
    static const platform::ModelMapper<ToB_LHeadLine>& mapper();

    QString author_;
    QString detailUrl_;
    QString title_;
    QString time_;
};
