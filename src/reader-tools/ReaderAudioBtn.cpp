/*
 * Keeps a template picture and the reader's text colour on a button. setUp() applies both at
 * construction, and layoutSubviews() turns the button's size into insets around the picture.
 */
#include "reader-tools/ReaderAudioBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"

ReaderAudioBtn::ReaderAudioBtn(Type type, const QRectF& frame)
    : Button(type, frame) {
    setBackgroundColor(Qt::transparent);
    // During construction the virtual btnImg() resolves to this class's version, so a subclass
    // with its own picture has to call setUp() again from its own constructor.
    setUp();
}

std::unique_ptr<ReaderAudioBtn> ReaderAudioBtn::buttonWithType(Type type) {
    return std::make_unique<ReaderAudioBtn>(type);
}

void ReaderAudioBtn::setUp() {
    setBtnImage(btnImg());
    updateTintColor();
}

platform::Image ReaderAudioBtn::btnImg() const {
    return platform::Image::named(QString::fromLatin1(kBtnImageName));
}

void ReaderAudioBtn::setBtnImage(const platform::Image& image) {
    btnImage_ = image.isNull()
                    ? platform::Image()
                    : image.withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate);
    // After a null picture btnImage() stays null, although the class's picture is showing.
    setImage(btnImage_.isNull()
                 ? btnImg().withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate)
                 : btnImage_,
             StateNormal);
}

void ReaderAudioBtn::updateTintColor() {
    setTintColor(ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyText));
}

void ReaderAudioBtn::layoutSubviews() {
    // The picture's square stays centred whatever frame the button is given after creation.
    const QSizeF size = bounds().size();
    // A 44 x 40 button gets insets of 10 at the sides and 8 above and below, which leaves 24 x 24.
    const qreal vertical = (size.height() - kImageSide) / 2;
    const qreal horizontal = (size.width() - kImageSide) / 2;
    const platform::EdgeInsets insets{vertical, horizontal, vertical, horizontal};
    if (insets != contentEdgeInsets()) {
        setContentEdgeInsets(insets);
    }
    Button::layoutSubviews();
}
