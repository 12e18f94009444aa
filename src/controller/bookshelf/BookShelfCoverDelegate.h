#pragma once
// What a shelf cover view tells its cell: the cover picture has loaded, or could not be.

class BookShelfCoverImgView;

class BookShelfCoverDelegate {
public:
    virtual ~BookShelfCoverDelegate() = default;
    virtual void onDidLoadCover(BookShelfCoverImgView* /*cover*/) {}
    virtual void onFailedLoadCover(BookShelfCoverImgView* /*cover*/) {}
};
