#pragma once
// A category tag of a small-square store module: its name (when shown), picture and the
// category a tap opens.

#include "src/store/BSBasicObject.h"

class BSTag : public BSBasicObject {
public:
    static std::shared_ptr<BSTag> initWithDic(const QVariantMap& dic);

    bool shouldShowName() const { return shouldShowName_; }
    void setShouldShowName(bool show) { shouldShowName_ = show; }
    qint64 type() const { return type_; }
    void setType(qint64 type) { type_ = type; }
    // The category a tap opens.
    qint64 tagID() const { return tagID_; }
    void setTagID(qint64 id) { tagID_ = id; }
    // Null unless the name is shown.
    const QString& tagName() const { return tagName_; }
    void setTagName(const QString& name) { tagName_ = name; }
    const QString& imgUri() const { return imgUri_; }
    void setImgUri(const QString& uri) { imgUri_ = uri; }
    qint64 fid() const { return fid_; }
    void setFid(qint64 fid) { fid_ = fid; }
    qint64 sid() const { return sid_; }
    void setSid(qint64 sid) { sid_ = sid; }

private:
    bool shouldShowName_ = false;
    qint64 type_ = 0;
    qint64 tagID_ = 0;
    QString tagName_;
    QString imgUri_;
    qint64 fid_ = 0;
    qint64 sid_ = 0;
};
