/*
 * Reads a list's header out of a reply's map and answers what its display hint asks for by looking
 * for a word anywhere inside it.
 */
#include "src/store/BSBooksInfo.h"

std::shared_ptr<BSBooksInfo> BSBooksInfo::initWithDic(const QVariantMap& dic) {
    auto info = std::make_shared<BSBooksInfo>();
    info->shouldShowName_ = flag(dic, "isShow");
    info->fid_ = int64(dic, "fid");
    info->sid_ = int64(dic, "id");
    // A hidden name stays null rather than empty, so "showName" has no effect without "isShow".
    if (info->shouldShowName_) {
        info->name_ = text(dic, "showName");
    }
    info->note_ = text(dic, "note");
    info->imgUri_ = pictureByScreenScale(dic);
    info->showInfo_ = text(dic, "showInfo");
    info->pageCount_ = int64(dic, "showNum");
    info->showType_ = int64(dic, "showType");
    return info;
}

bool BSBooksInfo::showsDiscount() const {
    return showInfo_.contains(QLatin1String(kShowInfoDiscount));
}

bool BSBooksInfo::showsCountdown() const {
    return showInfo_.contains(QLatin1String(kShowInfoCountdown));
}
