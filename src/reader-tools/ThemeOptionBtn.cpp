/*
 * Shows a reader theme as a round sample above its name and marks the chosen one by the sample's
 * border. chooseTheme handles a tap by moving the selection between buttons and then storing the
 * theme in ReaderManager; markThemeInForce goes the other way, setting the buttons from the stored
 * theme. Buttons made from an image have no sample, so the border methods do nothing for them.
 */
#include "reader-tools/ThemeOptionBtn.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "ui/SingleLine.h"

namespace {

// Black at 26/255, about a tenth opaque, so the disc's edge stays faintly visible on a similar
// background.
const QColor kDefaultBorderColor(0, 0, 0, 26);

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The theme's page background as a disc: its colour, and a texture theme's picture tiled over
// it as the page tiles it.
platform::View* makeSample(qint64 theme) {
    const qreal side = ThemeOptionBtn::kSampleSide;
    auto* sample = new platform::View(QRectF(0, 0, side, side));
    sample->setCornerRadius(side / 2);
    sample->setClipsToBounds(true);
    // The sample covers part of the button, so it lets touches through to the button; the tiles
    // below do the same.
    sample->setUserInteractionEnabled(false);
    sample->setBackgroundColor(ReaderManager::sharedManager().colorWithKey(
        ReaderManager::ReaderColorKeyBackground, theme));
    const platform::Image pattern = ReaderManager::backgroundPatternInTheme(theme);
    // A theme without a pattern keeps the plain background colour.
    if (!pattern.isNull()) {
        auto* tiles = new platform::ImageView(sample->bounds());
        tiles->setUserInteractionEnabled(false);
        tiles->setImage(pattern.resizableImage(platform::EdgeInsets{}));
        sample->addSubview(tiles);
    }
    return sample;
}

} // namespace

qreal ThemeOptionBtn::height() {
    // The option button's height with the disc's taller row, and the name's gap.
    return isPad() ? 44 + 16 : 42 + 8;
}

qreal ThemeOptionBtn::margin_bottom() {
    return isPad() ? 8 : 4;
}

ThemeOptionBtn::ThemeOptionBtn(const QRectF& frame, const QString& title, qint64 theme)
    : ReadOptionBtn(frame, title)
    , theme_(theme) {
    sampleView_ = makeSample(theme);
    addSubview(sampleView_);
    // Needs sampleView_ to exist; called earlier it would return without drawing a border.
    setDefaultBorder();
    setNeedsLayout();
}

ThemeOptionBtn::ThemeOptionBtn(const QRectF& frame, const QString& title,
                               const platform::Image& image)
    : ReadOptionBtn(frame, title, image) {
    setNeedsLayout();
}

// Unlike a setter that skips an unchanged state, this reapplies the border on each call, so
// selecting a selected button again picks up the current accent colour.
void ThemeOptionBtn::setSelected(bool selected) {
    ReadOptionBtn::setSelected(selected);
    if (selected) {
        setSelectedBorder();
    } else {
        setDefaultBorder();
    }
}

void ThemeOptionBtn::setSelectedBorder() {
    if (!sampleView_) {
        return;
    }
    sampleView_->setBorderColor(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyAccent));
    sampleView_->setBorderWidth(kSelectedBorderWidth);
}

void ThemeOptionBtn::setDefaultBorder() {
    if (!sampleView_) {
        return;
    }
    sampleView_->setBorderColor(kDefaultBorderColor);
    sampleView_->setBorderWidth(kDefaultBorderWidth);
}

QRectF ThemeOptionBtn::sampleFrame() const {
    return QRectF((bounds().width() - kSampleSide) / 2, 0, kSampleSide, kSampleSide);
}

void ThemeOptionBtn::layoutSubviews() {
    ReadOptionBtn::layoutSubviews();
    // Picture and sample share one frame, centred across the width at the top edge, so the name
    // sits at the same height for either kind of button.
    const QRectF sample = sampleFrame();
    if (platform::ImageView* picture = imgView()) {
        picture->setFrame(sample);
    }
    if (sampleView_) {
        sampleView_->setFrame(sample);
    }
    if (platform::Label* title = label()) {
        SingleLine::setVisualFrame(*title,
                                   QRectF(0, kSampleSide + titleGap(), bounds().width(), 0));
    }
}

void ThemeOptionBtn::chooseTheme(ThemeOptionBtn* tapped, QPointer<ThemeOptionBtn>& selected) {
    if (!tapped) {
        return;
    }
    if (!tapped->isSelected()) {
        // The caller keeps `selected` between taps. As a QPointer it turns null if that button is
        // destroyed, and then there is nothing to deselect.
        if (selected) {
            selected->setSelected(false);
        }
        tapped->setSelected(true);
        selected = tapped;
    }
    // Runs even when the tapped button was already selected, so the theme is stored again.
    ReaderManager::sharedManager().setReaderTheme(tapped->theme());
}

// Sets every theme button in `views` and skips other views. The result is the matching button, the
// last one if several match, or null if none does; it can serve as chooseTheme's `selected`, which
// must name the marked button for the next tap to clear it.
ThemeOptionBtn* ThemeOptionBtn::markThemeInForce(const std::vector<platform::View*>& views) {
    const qint64 theme = ReaderManager::sharedManager().readerTheme();
    ThemeOptionBtn* marked = nullptr;
    for (platform::View* view : views) {
        if (auto* button = qobject_cast<ThemeOptionBtn*>(view)) {
            const bool inForce = button->theme() == theme;
            button->setSelected(inForce);
            if (inForce) {
                marked = button;
            }
        }
    }
    return marked;
}
