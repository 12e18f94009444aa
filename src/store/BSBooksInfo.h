#pragma once
// The header of a store book list (a module's book set or a banner's list): its id, which the
// list request sends as "fid", its title (when shown), note, header picture, display hint,
// page size and layout.

#include "src/store/BSBasicObject.h"

class BSBooksInfo : public BSBasicObject {
public:
    // The layout of a book set shown as a list; any other value is a grid of covers.
    static constexpr qint64 kShowTypeList = 2;
    // Parts of `showInfo`: price rows in the more-books list, the offer countdown on the
    // home page.
    static constexpr char kShowInfoDiscount[] = "discount";
    static constexpr char kShowInfoCountdown[] = "countdown";

    static std::shared_ptr<BSBooksInfo> initWithDic(const QVariantMap& dic);

    bool shouldShowName() const { return shouldShowName_; }
    void setShouldShowName(bool show) { shouldShowName_ = show; }
    qint64 fid() const { return fid_; }
    void setFid(qint64 fid) { fid_ = fid; }
    // The list's id.
    qint64 sid() const { return sid_; }
    void setSid(qint64 sid) { sid_ = sid; }
    // The list's title; null unless the name is shown.
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    const QString& note() const { return note_; }
    void setNote(const QString& note) { note_ = note; }
    const QString& imgUri() const { return imgUri_; }
    void setImgUri(const QString& uri) { imgUri_ = uri; }
    // A display hint that cells and lists read.
    const QString& showInfo() const { return showInfo_; }
    void setShowInfo(const QString& info) { showInfo_ = info; }
    qint64 pageCount() const { return pageCount_; }
    void setPageCount(qint64 count) { pageCount_ = count; }
    qint64 showType() const { return showType_; }
    void setShowType(qint64 type) { showType_ = type; }

    bool showsDiscount() const;
    bool showsCountdown() const;

private:
    bool shouldShowName_ = false;
    qint64 fid_ = 0;
    qint64 sid_ = 0;
    QString name_;
    QString note_;
    QString imgUri_;
    QString showInfo_;
    qint64 pageCount_ = 0;
    qint64 showType_ = 0;
};
