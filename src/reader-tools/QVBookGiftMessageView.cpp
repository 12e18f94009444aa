/*
 * Shows a gift's message and signature as vertical text over a paper picture, and fades the page
 * out on a tap or swipe. The constructor makes the views and recognisers, updateWithSender fills
 * the texts and makes the page opaque, and layoutSubviews chooses the paper and places everything
 * for the current size. Filling and closing share the counter showing_: a fade remembers the
 * number it started with and removes the page only if that number still holds.
 */
#include "reader-tools/QVBookGiftMessageView.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/FontMatcher.h"
#include "platform/views/ImageView.h"
#include "platform/views/SwipeGestureRecognizer.h"
#include "platform/views/TapGestureRecognizer.h"
#include "ui/VerticalTextView.h"
#include "util/QEBConstants.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace {

// QEBConstants::deviceType() of a phone with a 3.5-inch screen.
constexpr qint32 kSmallPhoneDeviceType = 5;
// From this system version on the signature has a colour of its own.
constexpr int kSenderColourSystemVersion = 8;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

double byIdiom(double phone, double pad) {
    return isPad() ? pad : phone;
}

// Takes the part before the first dot, so "10.3.1" gives 10. Text that is not a number gives 0,
// which leaves the signature in the text view's own colour.
int majorSystemVersion() {
    return platform::DeviceProfile::current()
        .systemVersion()
        .section(QLatin1Char('.'), 0, 0)
        .toInt();
}

platform::Font messageFont() {
    const auto font = platform::Font::systemFont(byIdiom(32, 48));
    return font ? *font : platform::Font();
}

// The sender's family where it is installed, else the CJK face fontconfig puts in its place,
// else the system font.
platform::Font senderFont() {
    const double size = byIdiom(20, 28);
    const QString family = QString::fromUtf8(QVBookGiftMessageView::kSenderFontFamily);
    if (auto installed =
            platform::Font::withDescriptor(platform::FontDescriptor::withFamily(family), size)) {
        return *installed;
    }
    if (auto face = platform::FontMatcher::chineseSubstituteFace(family)) {
        return platform::Font(std::move(face), size);
    }
    const auto font = platform::Font::systemFont(size);
    return font ? *font : platform::Font();
}

} // namespace

QVBookGiftMessageView::QVBookGiftMessageView(const QRectF& frame)
    : View(frame) {
    setBackgroundColor(Qt::transparent);

    // Added first, so the paper lies beneath both texts.
    bgView_ = new platform::ImageView(bounds());
    addSubview(bgView_);

    messageView_ = new VerticalTextView();
    messageView_->setFont(messageFont());
    messageView_->setTextColor(QColor(37, 37, 37));
    messageView_->setLineSpacing(kMessageLineSpacing);
    messageView_->setTextAlignment(platform::ParagraphAlignment::Center);
    addSubview(messageView_);

    senderView_ = new VerticalTextView();
    senderView_->setFont(senderFont());
    if (majorSystemVersion() >= kSenderColourSystemVersion) {
        senderView_->setTextColor(QColor(82, 82, 82));
    }
    addSubview(senderView_);

    auto* swipe = new platform::SwipeGestureRecognizer();
    swipe->setDirection(
        platform::SwipeGestureRecognizer::Right | platform::SwipeGestureRecognizer::Left |
        platform::SwipeGestureRecognizer::Up | platform::SwipeGestureRecognizer::Down);
    swipe->addTarget(this, &QVBookGiftMessageView::closeGiftView);
    addGestureRecognizer(swipe);
    auto* tap = new platform::TapGestureRecognizer();
    tap->addTarget(this, &QVBookGiftMessageView::closeGiftView);
    addGestureRecognizer(tap);
}

QVBookGiftMessageView::~QVBookGiftMessageView() = default;

void QVBookGiftMessageView::updateWithSender(const QString& sender, const QString& message) {
    // Raised before the animations are removed: should that run the completion of a fade begun at
    // 1, it finds 2 and leaves the page in place.
    ++showing_;
    // A page closed (or closing) before shows again when filled again.
    removeAllAnimations();
    setAlpha(1);
    // Only an exact match is replaced by the two-column form; any other message is shown as given.
    const QString shown = message == QString::fromUtf8(kDefaultMessageOnOneLine)
                              ? QString::fromUtf8(kDefaultMessage)
                              : message;
    messageView_->setText(shown);
    // The name goes in as it is: replacing the placeholder reads nothing in it as a format.
    QString signature = QString::fromUtf8(kSenderFormat);
    signature.replace(QStringLiteral("%@"), sender);
    senderView_->setText(signature);
    messageView_->sizeToFit();
    // The signature's position depends on its measured height, so a new name needs a new layout.
    setNeedsLayout();
    setNeedsDisplay();
}

void QVBookGiftMessageView::closeGiftView(QObject*) {
    const std::uint64_t showing = showing_;
    // The page may be destroyed while the fade runs, so the completion holds a guarded pointer and
    // checks it before reading the counter.
    QPointer<QVBookGiftMessageView> page(this);
    View::animate(
        kCloseDuration, [this] { setAlpha(0); },
        [page, showing](bool) {
            if (page && page->showing_ == showing) {
                page->removeFromSuperview();
            }
        });
}

QString QVBookGiftMessageView::paperImageName(const QSizeF& pageSize) {
    // A square page counts as portrait.
    const bool landscape = pageSize.width() > pageSize.height();
    if (isPad()) {
        return QString::fromUtf8(landscape ? kPadLandscapePaper : kPadPaper);
    }
    if (QEBConstants::deviceType() == kSmallPhoneDeviceType) {
        return QString::fromUtf8(landscape ? kSmallPhoneLandscapePaper : kSmallPhonePaper);
    }
    return QString::fromUtf8(landscape ? kPhoneLandscapePaper : kPhonePaper);
}

void QVBookGiftMessageView::layoutSubviews() {
    View::layoutSubviews();
    const QRectF page = bounds();
    const double width = page.width();
    const double height = page.height();
    const bool landscape = width > height;

    bgView_->setFrame(page);
    // The colour and the paper are chosen anew at each layout, so a turned page gets the picture
    // for its new shape.
    bgView_->setBackgroundColor(
        ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyBackground));
    bgView_->setImage(platform::Image::named(paperImageName(page.size())));

    // The central half of the page, moved down (and in landscape to the left).
    QRectF message = page.adjusted(width / 4, height / 4, -width / 4, -height / 4);
    message.translate(landscape ? -kMessageShift : 0, kMessageShift);
    messageView_->setFrame(message);

    // The signature column ends `bottom` above the page's foot; a column taller than the room
    // starts at the top.
    const double x = byIdiom(32, 54);
    const double columnWidth = byIdiom(36, 54);
    // In landscape the signature keeps the same distance from the foot as from the left edge.
    const double bottom = landscape ? x : byIdiom(40, 72);
    const double signatureHeight = senderView_->sizeThatFits(QSizeF(columnWidth, 0)).height();
    // On a phone page 568 high in portrait, a signature 100 high starts at 568 - 40 - 100 = 428.
    // In landscape at height 320, one 300 high would start at -12, so it is held at 0 and its
    // beginning stays on the page.
    const double y = std::max(0.0, height - bottom - signatureHeight);
    senderView_->setFrame(QRectF(x, y, columnWidth, height - bottom));
}
