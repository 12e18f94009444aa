#pragma once
// A store banner (an entry of a carousel or of a small-square banner module): its picture
// for this device, the web address or book list it stands for, its title and what a tap
// opens (`containsType`).

#include "src/store/BSBasicObject.h"

class BSBooksInfo;

class BSBanner : public BSBasicObject {
public:
    // `relateType` of a banner whose link is a web address; any other stands for a book list.
    static constexpr qint64 kRelateTypeWeb = 2;
    // Module type of a carousel, whose banners ask their lists with "ftype" "1".
    static constexpr qint64 kCarouselModuleType = 7;
    // Contained types with a list function of their own.
    static constexpr qint64 kContainsBorrowList = 2;
    static constexpr qint64 kContainsSmartCommend = 3;
    static constexpr char kBorrowListFunction[] = "borrowBookList";
    static constexpr char kSmartCommendFunction[] = "smartCommendList";

    static std::shared_ptr<BSBanner> initWithDic(const QVariantMap& dic);

    // The device code of "advResourceList" entries: 3 on a tablet and on the 1242-pixel
    // phone, 2 on the 750-pixel phone, 1 on any other phone.
    static qint64 advResourceDeviceCode();

    bool shouldShowName() const { return shouldShowName_; }
    void setShouldShowName(bool show) { shouldShowName_ = show; }
    // Whether a web page opened by the banner offers its options menu.
    bool hasMoreWebOptions() const { return hasMoreWebOptions_; }
    void setHasMoreWebOptions(bool has) { hasMoreWebOptions_ = has; }
    // The type of the module that delivered the banner (1, 2 or 7).
    qint64 fType() const { return fType_; }
    void setFType(qint64 type) { fType_ = type; }
    qint64 fid() const { return fid_; }
    void setFid(qint64 fid) { fid_ = fid; }
    qint64 sid() const { return sid_; }
    void setSid(qint64 sid) { sid_ = sid; }
    // From "moduleBookChild", else from the banner itself for relate types 1 and 3; else null.
    const std::shared_ptr<BSBooksInfo>& booksInfo() const { return booksInfo_; }
    void setBooksInfo(std::shared_ptr<BSBooksInfo> info) { booksInfo_ = std::move(info); }
    // "showName" when shown, or the title after the link's last "#".
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }
    // Null when the device has no picture.
    const QString& imgUri() const { return imgUri_; }
    void setImgUri(const QString& uri) { imgUri_ = uri; }
    qint64 relateType() const { return relateType_; }
    void setRelateType(qint64 type) { relateType_ = type; }
    // Trimmed, without the "#title" part.
    const QString& relateLink() const { return relateLink_; }
    void setRelateLink(const QString& link) { relateLink_ = link; }
    // What a tap opens.
    qint64 containsType() const { return containsType_; }
    void setContainsType(qint64 type) { containsType_ = type; }

    // The parameters of the banner's more-books list: "platformId" "2" alone for contained
    // type 2; else "fid" the list's id, "ftype" "1" for a carousel banner ("2" otherwise) and
    // "relationType" the relate type.
    QVariantMap bookReleteParams() const;
    // "smartCommendList" for contained type 3, "borrowBookList" for 2, else null.
    QString sepecialFunctionID() const;

private:
    void readRelateLink(const QString& link);

    bool shouldShowName_ = false;
    bool hasMoreWebOptions_ = false;
    qint64 fType_ = 0;
    qint64 fid_ = 0;
    qint64 sid_ = 0;
    std::shared_ptr<BSBooksInfo> booksInfo_;
    QString name_;
    QString imgUri_;
    qint64 relateType_ = 0;
    QString relateLink_;
    qint64 containsType_ = 0;
};
