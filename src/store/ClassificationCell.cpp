/*
 * Builds a sub-category tile and places its parts. The constructor creates the subviews once
 * without frames, layoutSubviews derives the frames from the current bounds, and
 * setClassificationName fills in the content, again for each reuse. Phone lengths grow with the
 * screen width, while the tablet uses fixed lengths.
 */
#include "src/store/ClassificationCell.h"

#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/qvfolian.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebImage.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

#include <QtCore/QUrl>

namespace {

constexpr double kTileTabletSideBar = 64;
constexpr double kTileLineWidth = 1;

double tileScreenWidth() {
    return platform::Screen::mainScreen().bounds().width();
}

// A phone length given for a 320-point-wide screen, scaled to this one.
double tilePhoneLength(double points) {
    // On a screen 375 points wide, 8 points become 375 * 8 / 320 = 9.375.
    return tileScreenWidth() * points / 320;
}

// Shows only the middle band of its picture, full height.
class BandImageView : public platform::ImageView {
public:
    void setImage(const platform::Image& image) override {
        // A null image is passed on uncropped, which lets the cell clear the picture. With 0.17
        // cut from each side, 66% of the width remains.
        platform::ImageView::setImage(
            image.isNull() ? image
                           : imageCroppedByLRRate(image, ClassificationCell::kPictureCropRate));
    }
};

platform::View* tileEdgeLine(platform::View& parent) {
    auto* line = new platform::View();
    line->setBackgroundColor(ListCellStyle::pageGrey());
    parent.addSubview(line);
    return line;
}

} // namespace

ClassificationCell::ClassificationCell(const QRectF& frame)
    : BSBasicCell(frame) {
    setBackgroundColor(ListCellStyle::rowGrey());
    contentView()->setBackgroundColor(ListCellStyle::rowGrey());
    platform::View& content = *contentView();

    auto* picture = new BandImageView();
    // Aspect fill covers the whole frame at the picture's own proportions; the clipping below cuts
    // off what spills over.
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setBackgroundColor(ListCellStyle::pageGrey());
    content.addSubview(picture);
    bookImageView_ = picture;

    auto* name = new platform::Label();
    name->setBackgroundColor(Qt::transparent);
    name->setNumberOfLines(2);
    name->setTextColor(ListCellStyle::darkGrey());
    name->setTextAlignment(platform::TextAlignment::Center);
    content.addSubview(name);
    classificationNameLable_ = name;

    auto* count = new platform::Label();
    count->setBackgroundColor(Qt::transparent);
    count->setTextColor(ListCellStyle::lightGrey());
    count->setTextAlignment(platform::TextAlignment::Center);
    content.addSubview(count);
    bookCountLable_ = count;

    // The right and bottom lines lie outside the tile, so nothing clips them.
    setClipsToBounds(false);
    content.setClipsToBounds(false);
    // The edge lines are added after the picture and labels so that they lie on top of them.
    footLineView_ = tileEdgeLine(content);
    rightLineView_ = tileEdgeLine(content);
    leftineView_ = tileEdgeLine(content);
    topLineView_ = tileEdgeLine(content);
}

ClassificationCell::~ClassificationCell() = default;

QSizeF ClassificationCell::tileSize(double menuWidth) {
    const double width = tileScreenWidth();
    if (ListCellStyle::isPad()) {
        // With a screen 1024 wide and a menu of 200, a tile is (1024 - 64 - 200) / 3, about 253.3
        // wide.
        return QSizeF((width - kTileTabletSideBar - menuWidth) / 3, 100);
    }
    // With a screen 320 wide and a menu of 80, a tile is 120 wide and 64 high.
    return QSizeF((width - menuWidth) / 2, tilePhoneLength(64));
}

void ClassificationCell::layoutSubviews() {
    BSBasicCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    const double a = storemetrics::byIdiom(tilePhoneLength(8), 12.5);
    // On a 320-point phone a tile 64 high has a = 8, so the picture is 48 high and 36 wide and
    // spans x from 5 to 41.
    const double pictureHeight = h - 2 * a;
    bookImageView_->setFrame(QRectF(storemetrics::byIdiom(tilePhoneLength(5), 12.5), a,
                                    pictureHeight * 3 / 4, pictureHeight));
    const double pictureRight = bookImageView_->frame().right();
    // The text starts a after the picture and ends a before the right edge: for a tile 120 wide
    // with the picture ending at 41 and a = 8, it runs from 49 to 112.
    const double textWidth = w - (pictureRight + 2 * a);
    classificationNameLable_->setFont(platform::systemFont(QEBConstants::avatarFontSize()));
    classificationNameLable_->setFrame(
        QRectF(pictureRight + a, a, textWidth, storemetrics::byIdiom(tilePhoneLength(30), 50)));
    bookCountLable_->setFont(platform::systemFont(storemetrics::byIdiom(tilePhoneLength(10), 12)));
    // The name's frame has a fixed height, so the count stays in place whether the name takes one
    // line or two.
    bookCountLable_->setFrame(QRectF(pictureRight + a, classificationNameLable_->frame().bottom(),
                                     textWidth, storemetrics::byIdiom(tilePhoneLength(12), 17.5)));
    topLineView_->setFrame(QRectF(0, 0, w, kTileLineWidth));
    leftineView_->setFrame(QRectF(0, 0, kTileLineWidth, h));
    // x = w is just past the tile, where a touching neighbour draws its own left line, so the two
    // overlap instead of doubling in width.
    rightLineView_->setFrame(QRectF(w, 0, kTileLineWidth, h));
    footLineView_->setFrame(QRectF(0, h, w, kTileLineWidth));
}

void ClassificationCell::setClassificationName(const QString& name, qint64 bookCount,
                                               const QString& imageUrl) {
    classificationNameLable_->setText(name);
    bookCountLable_->setText(QString::number(bookCount));
    // No placeholder: a sub-category without a picture keeps the grey background.
    bookImageView_->setImage(platform::Image());
    // The reset above removes the picture of the tile's previous use, which would otherwise stay
    // visible until the new one arrives.
    platform::webimage::setImageWithURL(*bookImageView_, QUrl(imageUrl));
}

void ClassificationCell::prepareForReuse() {
    BSBasicCell::prepareForReuse();
    // An owner can hide this line through leftineView(), so it is shown again before the tile
    // serves another position. The texts and picture keep their old values until
    // setClassificationName runs.
    leftineView_->setHidden(false);
}
