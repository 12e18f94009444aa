#pragma once
// One category of the book Q&A area: its id and name. Two items are equal when their ids are;
// ids below 1 stand for no particular category.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class BookAskCategoryItem {
public:
    static constexpr char kIdKey[] = "catagoryid";
    static constexpr char kNameKey[] = "catagoryname";

    BookAskCategoryItem() = default;
    BookAskCategoryItem(qint64 catagoryid, const QString& catagoryname)
        : catagoryid_(catagoryid)
        , catagoryname_(catagoryname) {}
    // The keys "catagoryid" and "catagoryname" of a reply's entry.
    static std::shared_ptr<BookAskCategoryItem> fromDictionary(const QVariantMap& dict);

    qint64 catagoryid() const { return catagoryid_; }
    void setCatagoryid(qint64 id) { catagoryid_ = id; }
    const QString& catagoryname() const { return catagoryname_; }
    void setCatagoryname(const QString& name) { catagoryname_ = name; }
    // {"catagoryid": id} for an id of 1 or more, else empty.
    QVariantMap categoryQuery() const;
    bool isEqual(const BookAskCategoryItem& other) const {
        return catagoryid_ == other.catagoryid_;
    }

private:
    qint64 catagoryid_ = 0;
    QString catagoryname_;
};
