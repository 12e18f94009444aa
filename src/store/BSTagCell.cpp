/*
 * Shows a round picture with a caption under it for a tag, a banner or a catalog. The setter for
 * each kind makes its object the current one, clears the other two and passes caption and picture
 * address to show, so at most one of the three pointers is set at a time. The static size
 * functions depend on the device and not on the content. Picture and caption share one horizontal
 * centre, which setRightAlignment moves on a tablet.
 */
#include "src/store/BSTagCell.h"

#include "src/enterprise/ToB_LCatalog.h"
#include "src/store/BSBanner.h"
#include "src/store/BSTag.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QUrl>

namespace {

// The large tablet screen, whose tags are a third larger.
constexpr qint32 kLargeTabletScreen = 6;
constexpr double kLargeTabletFactor = 1.33;
// The phone screens 750 and 1242 pixels wide, whose tag rows keep wider sides.
constexpr qint32 kStandardPhoneScreen = 2;
constexpr qint32 kLargePhoneScreen = 3;

constexpr double kTagWidth = 72;
constexpr double kAlignmentShift = 16;
constexpr double kWideSide = 32;
constexpr double kNarrowSide = 16;

constexpr QRectF kPictureFrame(0, 8, 48, 48);
// The picture ends at 8 + 48 = 56, and the caption starts right there. Its height of 28, or 30 on
// a tablet, fills the item to exactly 84 or 86.
constexpr double kCaptionTop = 56;
const QColor kPictureBorderGrey(229, 229, 229);

bool isLargeTablet() {
    return QEBConstants::deviceType() == kLargeTabletScreen;
}

} // namespace

BSTagCell::BSTagCell(const QRectF& frame)
    : BSBasicCell(frame) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    const double width = tagWidth();

    imageView_ = new platform::ImageView(kPictureFrame);
    imageView_->setBackgroundColor(ListCellStyle::rowGrey());
    imageView_->setBorderWidth(1);
    imageView_->setBorderColor(kPictureBorderGrey);
    // Half of 48 gives a radius of 24, which turns the square frame into a circle. The picture
    // itself is cut to it by the clipping set below.
    imageView_->setCornerRadius(kPictureFrame.width() / 2);
    imageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    contentView()->addSubview(imageView_);

    textLabel_ = new platform::Label(QRectF(0, kCaptionTop, width, storemetrics::byIdiom(28, 30)));
    textLabel_->setBackgroundColor(Qt::transparent);
    textLabel_->setFont(platform::systemFont(storemetrics::byIdiom(12, 14)));
    textLabel_->setTextColor(ListCellStyle::darkGrey());
    textLabel_->setNumberOfLines(1);
    textLabel_->setTextAlignment(platform::TextAlignment::Center);
    textLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
    textLabel_->setClipsToBounds(true);
    contentView()->addSubview(textLabel_);

    // Both frames were made at x = 0. For a tag 72 wide the centre is 36, so the picture ends up
    // between x 12 and 60.
    placeAtCentre(width / 2);
}

BSTagCell::~BSTagCell() = default;

QSizeF BSTagCell::itemSizeInsize(const QSizeF&) {
    return QSizeF(tagWidth(), storemetrics::byIdiom(84, 86));
}

platform::EdgeInsets BSTagCell::edgeInsets() {
    const double topBottom = storemetrics::byIdiom(16, 40);
    double side = kNarrowSide;
    if (ListCellStyle::isPad()) {
        // The sides grow with the tags: 32, or 32 * 1.33 = 42.56 on the large tablet.
        side = kWideSide * screenFactor();
    } else if (const qint32 screen = QEBConstants::deviceType();
               screen == kStandardPhoneScreen || screen == kLargePhoneScreen) {
        side = kWideSide;
    }
    return platform::EdgeInsets(topBottom, side, topBottom, side);
}

double BSTagCell::minimumInteritemSpacing() {
    return 0;
}

double BSTagCell::screenFactor() {
    return isLargeTablet() ? kLargeTabletFactor : 1;
}

double BSTagCell::tagWidth() {
    // This gives 72, or 95.76 on the large tablet.
    return kTagWidth * screenFactor();
}

double BSTagCell::alignmentShift() {
    return kAlignmentShift * screenFactor();
}

void BSTagCell::setObj(const std::shared_ptr<BSBasicObject>& object) {
    // A null object, or one of neither kind, matches no cast and leaves the cell as it was.
    if (auto tag = std::dynamic_pointer_cast<BSTag>(object)) {
        setBsTag(tag);
    } else if (auto banner = std::dynamic_pointer_cast<BSBanner>(object)) {
        setBanner(banner);
    }
}

void BSTagCell::setObj(const std::shared_ptr<ToB_LCatalog>& catalog) {
    // A null catalog leaves the present content in place. There is no check for the same catalog,
    // so handing it in again loads its picture again.
    if (!catalog) {
        return;
    }
    catalog_ = catalog;
    bsTag_.reset();
    banner_.reset();
    show(catalog->catName(), catalog->url());
}

void BSTagCell::setBsTag(const std::shared_ptr<BSTag>& tag) {
    // The tag shown already is not loaded a second time.
    if (tag == bsTag_) {
        return;
    }
    // A cell of a mixed row may have shown a banner in between: only the object shown now
    // counts as the current one.
    bsTag_ = tag;
    banner_.reset();
    catalog_.reset();
    show(tag ? tag->tagName() : QString(), tag ? tag->imgUri() : QString());
}

void BSTagCell::setBanner(const std::shared_ptr<BSBanner>& banner) {
    if (banner == banner_) {
        return;
    }
    banner_ = banner;
    // Lets the same tag come back later: after tag A, a banner and tag A again, setBsTag compares
    // A with null and shows it.
    bsTag_.reset();
    catalog_.reset();
    show(banner ? banner->name() : QString(), banner ? banner->imgUri() : QString());
}

void BSTagCell::setRightAlignment(bool rightAlignment) {
    if (rightAlignment == rightAlignment_) {
        return;
    }
    rightAlignment_ = rightAlignment;
    if (ListCellStyle::isPad()) {
        // Worked out afresh from the tag width and not added to the present centre, so repeated
        // switching cannot drift. A tag 72 wide moves its centre from 36 to 16 + 36 = 52.
        placeAtCentre((rightAlignment ? alignmentShift() : 0) + tagWidth() / 2);
    }
}

void BSTagCell::show(const QString& caption, const QString& pictureAddress) {
    textLabel_->setText(caption);
    // Tag pictures come large; they arrive at the size of the circle that shows them.
    platform::webimage::setImageWithURL(*imageView_, QUrl(pictureAddress), platform::Image(),
                                        unsigned(platform::ImageLoadOption::FitToView));
}

void BSTagCell::placeAtCentre(double centreX) {
    // Only x changes; each view keeps its own vertical centre, so the caption stays under the
    // picture.
    imageView_->setCenter(QPointF(centreX, imageView_->center().y()));
    textLabel_->setCenter(QPointF(centreX, textLabel_->center().y()));
}
