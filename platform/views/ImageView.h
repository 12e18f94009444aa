#pragma once
// A view that shows a picture fitted by its content mode, a highlighted picture, or a sequence
// of pictures played on the platform clock. Template pictures take the view's tint colour.

#include "platform/core/Clock.h"
#include "platform/views/Image.h"
#include "platform/views/View.h"

#include <vector>

namespace platform {

class ImageView : public View {
    Q_OBJECT

public:
    explicit ImageView(const QRectF& frame = QRectF());
    // Sized to the picture, at the origin.
    explicit ImageView(const Image& image, const Image& highlightedImage = Image());
    ~ImageView() override;

    Image image() const { return image_; }
    virtual void setImage(const Image& image);
    Image highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The picture drawn now (the animation frame, the highlighted or the normal picture).
    Image currentImage() const;

    // The part of the picture shown, in unit coordinates of the picture ((0, 0, 1, 1), the
    // whole picture, by default); the content mode places that part as if it were the picture.
    QRectF contentsRect() const { return contentsRect_; }
    void setContentsRect(const QRectF& rect);

    // ---- Playing a sequence ----
    std::vector<Image> animationImages() const { return animationImages_; }
    // Setting the pictures stops a running sequence.
    void setAnimationImages(std::vector<Image> images);
    std::vector<Image> highlightedAnimationImages() const { return highlightedAnimationImages_; }
    void setHighlightedAnimationImages(std::vector<Image> images);
    // Seconds for one pass; 0 means a thirtieth of a second per picture.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // 0 repeats until stopped.
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The index of the picture of the sequence shown now, or -1.
    int currentAnimationFrame() const { return animating_ ? frame_ : -1; }

    // The picture's size; an empty view without one.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    QSizeF intrinsicContentSize() const override;

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void tintColorDidChange() override;

private:
    const std::vector<Image>& playingImages() const;
    void scheduleFrame();
    void showFrame();
    // The picture at the size it lands on the device (itself when it has that size already)
    // and where it lands on whole device pixels; null where it is drawn filtered.
    const Image* deviceCopy(const QPainter& painter, const Image& shown, const QRectF& target,
                            QRectF& placed);

    Image image_;
    QRectF contentsRect_{0, 0, 1, 1};
    Image highlightedImage_;
    bool highlighted_ = false;
    std::vector<Image> animationImages_;
    std::vector<Image> highlightedAnimationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    int frame_ = 0;
    qint64 startNs_ = 0;
    Clock::TimerId timer_ = 0;
    // A scaled draw filters every pixel on each frame (and the paint engine splits each large
    // filtered draw across threads), where a copy made once at the device size is a plain copy.
    struct DeviceCopy {
        qint64 source = 0;
        QRectF part;
        QSize pixels;
        Image image;
    };
    DeviceCopy deviceCopy_;
};

} // namespace platform
