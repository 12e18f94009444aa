#pragma once
// Picture addresses of the store's image server sized for the box that shows them (the text
// extension TweetImageURL).

#include <QtCore/QSizeF>
#include <QtCore/QString>

class TweetImageURL {
public:
    // `url` unchanged for an empty box or an address without "/zqs/". Otherwise a square box
    // asks for a picture 4/3 its side in pixels, rounded to tens, and the first "/zqs/"
    // becomes "/s<width>x<height>_zqs/".
    static QString rx_preferredImageURL_inBox(const QString& url, QSizeF box);
};
