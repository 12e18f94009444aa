#pragma once
// The image view of a picture in a book page: it remembers the picture's file for the
// full-screen viewer, shows a light grey placeholder instead of no picture, and takes the way
// a full-page picture fills the page. Main thread only.

#include "platform/views/ImageView.h"

#include <QtCore/QUrl>

class LocalUIImageView : public platform::ImageView {
    Q_OBJECT

public:
    // The placeholder: a 2 x 2 point square of this grey.
    static constexpr int kPlaceholderGrey = 242;
    static constexpr double kPlaceholderSide = 2;

    explicit LocalUIImageView(const QRectF& frame = QRectF());
    ~LocalUIImageView() override;

    // A null picture shows the placeholder.
    void setImage(const platform::Image& image) override;

    // The picture's file, for the full-screen viewer; empty when unknown.
    const QUrl& originalURL() const { return originalURL_; }
    void setOriginalURL(const QUrl& url) { originalURL_ = url; }

    // 0 aspect fit, 1 stretch to fill, anything else aspect fill; the view then also gets a
    // black background and clips to its bounds.
    qint32 fullscreenContentMode() const { return fullscreenContentMode_; }
    void setFullscreenContentMode(qint32 mode);

private:
    QUrl originalURL_;
    qint32 fullscreenContentMode_ = 0;
};
