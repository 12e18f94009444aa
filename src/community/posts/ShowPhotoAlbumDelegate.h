#pragma once
// What the composer's photo strip asks of the composer: to open the photo picker (the add
// tile) and how many photos a post may hold.

class ShowPhotoAlbumDelegate {
public:
    virtual ~ShowPhotoAlbumDelegate() = default;
    virtual void showPhotoAlbum() = 0;
    virtual int maximumNumberOfSelection() const { return 3; }
};
