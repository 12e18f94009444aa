/*
 * Draws a settings row whose title appears in the font it names, with an image view laid over the
 * title for a font that cannot be drawn yet. The locked flag decides both the selection and the
 * title colour: setLocked and setSelected hand it to the base class and then recolour, which gives
 * the preview the title's colour as well. Layout fits the title to its text and puts the preview
 * on the same frame.
 */
#include "reader-tools/ReaderDownloadCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/ReaderFont.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "reader-tools/RDownloadBtn.h"
#include "reader-tools/ReaderCellColors.h"
#include "ui/RegisteredFonts.h"

ReaderDownloadCell::ReaderDownloadCell(CellStyle style, const QString& reuseIdentifier)
    : RXSimpleDownloadCell(style, reuseIdentifier) {
    ReaderCellColors::colourRow(*this, true);
    auto* preview = new platform::ImageView();
    preview->setContentMode(platform::ContentMode::ScaleAspectFill);
    preview->setClipsToBounds(true);
    preview->setBackgroundColor(ReaderCellColors::color(ReaderManager::ReaderColorKeyBackground));
    preview->setHidden(true);
    contentView()->addSubview(preview);
    previewImageView_ = preview;
    recolour();
}

std::unique_ptr<DownloadBtn> ReaderDownloadCell::DownloadBtnClass(platform::Button::Type type,
                                                                  const QRectF& frame) const {
    return std::make_unique<RDownloadBtn>(type, frame);
}

platform::Image ReaderDownloadCell::checkMarkImage() const {
    return ReaderCellColors::tintedImage(kCheckmarkImageName, ReaderManager::ReaderColorKeyAccent);
}

void ReaderDownloadCell::recolour() {
    textLabel()->setTextColor(ReaderCellColors::color(locked_ ? ReaderManager::ReaderColorKeyAccent
                                                              : ReaderManager::ReaderColorKeyText));
    if (previewImageView_) {
        previewImageView_->setTintColor(textLabel()->textColor());
    }
}

void ReaderDownloadCell::setLocked(bool locked) {
    locked_ = locked;
    // The base is called by name because the override ignores the requested value and reads
    // locked_ instead.
    RXSimpleDownloadCell::setSelected(locked, false);
    recolour();
}

void ReaderDownloadCell::setSelected(bool, bool animated) {
    RXSimpleDownloadCell::setSelected(locked_, animated);
    recolour();
}

void ReaderDownloadCell::updateTextLabelWithFontInfo(const ReaderFont& font) {
    const QString displayName = font.name();
    const qreal size = ReaderCellColors::titleFontSize();
    platform::Label* title = textLabel();
    title->setText(displayName);
    std::optional<QFont> drawn;
    // An id of 0 takes the system font without a lookup; for other ids an empty lookup result
    // means the font cannot be drawn yet.
    if (font.sid() == 0) {
        drawn = platform::systemFont(size);
    } else {
        drawn = RegisteredFonts::fontWithFamily(font.familyName(), size);
    }
    if (drawn) {
        title->setFont(*drawn);
        // Drops the picture a reused row may still hold from its previous font.
        previewImageView_->setImage(platform::Image());
        previewImageView_->setHidden(true);
    } else {
        // The font cannot be drawn yet: its preview picture covers the plain title.
        title->setFont(platform::systemFont(size));
        const platform::Image preview = platform::Image::named(displayName);
        previewImageView_->setImage(
            preview.withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate));
        previewImageView_->setHidden(preview.isNull());
    }
    setNeedsLayout();
}

// locked_ survives reuse, so the next use of the row must call setLocked.
void ReaderDownloadCell::prepareForReuse() {
    RXSimpleDownloadCell::prepareForReuse();
    textLabel()->setFont(platform::systemFont(ReaderCellColors::titleFontSize()));
    recolour();
}

void ReaderDownloadCell::layoutSubviews() {
    RXSimpleDownloadCell::layoutSubviews();
    platform::Label* title = textLabel();
    title->sizeToFit();
    const QSizeF size = title->frame().size();
    const qreal midY = contentView()->bounds().height() / 2;
    // Centres the title: in a row 44 high, a title 20 high starts at 22 - 10 = 12.
    title->setFrame(QRectF(ReaderCellColors::sideInset(), midY - size.height() / 2, size.width(),
                           size.height()));
    previewImageView_->setFrame(title->frame());
    if (previewImageView_->image().isNull()) {
        previewImageView_->setHidden(true);
    }
}
