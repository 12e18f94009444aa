/*
 * Builds a tag from a dictionary of named values.
 */
#include "src/store/BSTag.h"

std::shared_ptr<BSTag> BSTag::initWithDic(const QVariantMap& dic) {
    auto tag = std::make_shared<BSTag>();
    tag->shouldShowName_ = flag(dic, "isShow");
    tag->type_ = int64(dic, "childType");
    tag->tagID_ = int64(dic, "childTypeId");
    // Depends on the flag read above: when it is off, tagName_ stays null even if the dictionary
    // holds a name.
    if (tag->shouldShowName_) {
        tag->tagName_ = text(dic, "showName");
    }
    tag->imgUri_ = pictureByScreenScale(dic);
    tag->fid_ = int64(dic, "fid");
    tag->sid_ = int64(dic, "id");
    return tag;
}
