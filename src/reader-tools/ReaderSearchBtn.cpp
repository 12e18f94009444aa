#include "reader-tools/ReaderSearchBtn.h"

ReaderSearchBtn::ReaderSearchBtn(const QRectF& frame)
    : ReaderAudioBtn(Type::Custom, frame) {
    // The base set the class picture while it was being built; this class's picture now.
    setUp();
}

platform::Image ReaderSearchBtn::btnImg() const {
    return platform::Image::named(QString::fromLatin1(kSearchImageName));
}
