/*
 * Builds a footer from a title, an icon, a strip and a line, and keeps the icon tied to the title.
 * The constructor installs each view through its setter, which is also the way to swap one later.
 * placeTitleAndIcon works from the title's current width, so it has to run after the text is
 * fitted, as the constructor and setTitle both do. The line lives inside the strip and moves with
 * it.
 */
#include "src/store/BSSectionWithImageAndTitle.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"

#include "platform/views/Image.h"
#include "platform/views/ReplaceKeptView.h"
#include "platform/views/Screen.h"

namespace {

// How far the title is shifted right of the page's centre, for the icon.
double footerTitleShift() {
    // byIdiom takes the phone value first and the tablet value second.
    return storemetrics::byIdiom(8, 10);
}

double footerTitleTop() {
    return storemetrics::byIdiom(14, 16);
}

double footerIconTop() {
    return storemetrics::byIdiom(14, 18);
}

double footerIconSide() {
    return storemetrics::byIdiom(14, 16);
}

double footerStripHeight() {
    return storemetrics::byIdiom(16, 24);
}

// Between the icon and the title.
constexpr double kFooterIconGap = 5;

// Puts `view` in place of `current` among `parent`'s subviews.
template <class T>
void footerReplaceSubview(QPointer<T>& current, T* view, platform::View& parent) {
    if (platform::replaceKeptView(current, view) && view) {
        parent.addSubview(view);
    }
}

} // namespace

BSSectionWithImageAndTitle::BSSectionWithImageAndTitle(const QRectF& frame, const QString& title)
    : platform::CollectionReusableView(frame) {
    setBackgroundColor(ListCellStyle::pageGrey());
    const double w = frame.width();
    const double h = frame.height();

    auto* label = new platform::Label(QRectF(0, footerTitleTop(), 0, 0));
    label->setBackgroundColor(Qt::transparent);
    label->setFont(platform::systemFont(storemetrics::byIdiom(12, 14)));
    label->setTextColor(ListCellStyle::lightGrey());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setText(title);
    // The label starts with no width or height, so it is fitted only once its font and text are
    // set. The centring below needs the fitted width.
    ListCellStyle::fitLabel(*label);
    setTitleLabel(label);

    auto* icon =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kIconImageName)));
    icon->setBackgroundColor(Qt::transparent);
    setImageView(icon);
    placeTitleAndIcon();

    // The strip keeps to the footer's bottom edge when the collection resizes the footer.
    auto* strip = new platform::View(QRectF(0, h - footerStripHeight(), w, footerStripHeight()));
    strip->setBackgroundColor(ListCellStyle::pageGrey());
    strip->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    // The strip goes in before the line, so that setLineView finds it and puts the line inside.
    setAddtionView(strip);
    auto* line = new platform::View(QRectF(0, 0, w, kLineHeight));
    line->setBackgroundColor(ListCellStyle::pageGrey());
    line->setAutoresizingMask(platform::View::FlexibleWidth);
    setLineView(line);
}

BSSectionWithImageAndTitle::~BSSectionWithImageAndTitle() = default;

void BSSectionWithImageAndTitle::setImageView(platform::ImageView* view) {
    footerReplaceSubview(imageView_, view, *this);
}

void BSSectionWithImageAndTitle::setTitleLabel(platform::Label* label) {
    footerReplaceSubview(titleLabel_, label, *this);
}

void BSSectionWithImageAndTitle::setAddtionView(platform::View* view) {
    footerReplaceSubview(addtionView_, view, *this);
    // A new strip takes over the line, which would otherwise stay with the old one. During
    // construction there is no line yet and this step does nothing.
    if (addtionView_ && lineView_) {
        addtionView_->addSubview(lineView_);
    }
}

void BSSectionWithImageAndTitle::setLineView(platform::View* view) {
    if (addtionView_) {
        footerReplaceSubview(lineView_, view, *addtionView_);
    } else {
        // Without a strip the line sits on the footer itself, until setAddtionView moves it into
        // one.
        footerReplaceSubview(lineView_, view, *this);
    }
}

void BSSectionWithImageAndTitle::placeTitleAndIcon() {
    if (titleLabel_) {
        // The page is the screen less the tablet's tab bar.
        const double page =
            platform::Screen::mainScreen().bounds().width() - storemetrics::byIdiom(0, 64);
        QRectF frame = titleLabel_->frame();
        // On a phone page 375 wide, a title 60 wide gets its left edge at (375 - 60) / 2 + 8 =
        // 165.5. The icon then starts at 165.5 - 5 - 14 = 146.5.
        frame.moveLeft((page - frame.width()) / 2 + footerTitleShift());
        titleLabel_->setFrame(frame);
    }
    if (imageView_) {
        const double left = titleLabel_ ? titleLabel_->frame().left() : 0;
        imageView_->setFrame(QRectF(left - kFooterIconGap - footerIconSide(), footerIconTop(),
                                    footerIconSide(), footerIconSide()));
    }
}

void BSSectionWithImageAndTitle::setTitle(const QString& title) {
    if (titleLabel_) {
        titleLabel_->setText(title);
        ListCellStyle::fitLabel(*titleLabel_);
    }
    // The new text may have another width, which shifts both the title's left edge and the icon
    // that hangs on it.
    placeTitleAndIcon();
    // The constructor gives strip and line the same grey as the page, so they take their own
    // colours only from the first call of setTitle.
    if (addtionView_) {
        addtionView_->setBackgroundColor(ListCellStyle::rowGrey());
    }
    if (lineView_) {
        lineView_->setBackgroundColor(ListCellStyle::lineGrey());
    }
}
