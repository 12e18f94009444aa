#pragma once
// The team's reading statistics of the reading room: the book the team read most, its top
// reader and the team's total reading hours, read from the server's dictionary by the model
// mapper (keys of the same names). The module's name is copied in by the module.

#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtCore/QtGlobal>

#include <memory>

namespace platform {
template <class Model>
class ModelMapper;
} // namespace platform

class ToB_LReadStatistic {
public:
    // Null when `dictionary` maps to nothing; wrong or missing values read 0 or empty.
    static std::shared_ptr<ToB_LReadStatistic> modelWithDictionary(const QVariantMap& dictionary);

    const QString& moduleName() const { return moduleName_; }
    void setModuleName(const QString& name) { moduleName_ = name; }
    // The book the team read most ("ebookId", "ebookName", "logo").
    const QVariantMap& topReadBook() const { return topReadBook_; }
    void setTopReadBook(const QVariantMap& book) { topReadBook_ = book; }
    qint64 totalHours() const { return totalHours_; }
    void setTotalHours(qint64 hours) { totalHours_ = hours; }
    // The team's top reader ("headPic", "realname").
    const QVariantMap& topReader() const { return topReader_; }
    void setTopReader(const QVariantMap& reader) { topReader_ = reader; }

    // Read from the two dictionaries; 0 or empty when missing.
    qint64 ebookId() const;
    QString topReadBookName() const;
    QString topReadBookCoverUrl() const;
    QString readerHeadPic() const;
    QString readerName() const;

private:
    static const platform::ModelMapper<ToB_LReadStatistic>& mapper();

    QString moduleName_;
    QVariantMap topReadBook_;
    qint64 totalHours_ = 0;
    QVariantMap topReader_;
};
