#pragma once
// A category tag or small banner of a small-square store module, or a category of the
// enterprise store: a round picture over a one-line caption. On a tablet a row holds four,
// the outer two wider (BSFatTagCell), and the first of each row keeps its picture and caption
// towards the inside of the row.

#include "src/store/BSBasicCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class BSBanner;
class BSBasicObject;
class BSTag;
class ToB_LCatalog;

class BSTagCell : public BSBasicCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSTagCell_identifier";

    explicit BSTagCell(const QRectF& frame = QRectF());
    ~BSTagCell() override;

    // (72, 86) on a tablet, (72, 84) on a phone, 95.76 wide on the large tablet screen; the
    // size passed in is not used.
    static QSizeF itemSizeInsize(const QSizeF& size);
    static platform::EdgeInsets edgeInsets();
    static double minimumInteritemSpacing();

    // A tag goes to setBsTag(), a banner to setBanner(); any other object changes nothing.
    void setObj(const std::shared_ptr<BSBasicObject>& object);
    // An enterprise category: its caption and picture.
    void setObj(const std::shared_ptr<ToB_LCatalog>& catalog);
    // Each shows its object unless it is the one shown already; the cell then holds that one
    // object only, so a reused cell handed back an earlier object shows it again.
    void setBsTag(const std::shared_ptr<BSTag>& tag);
    void setBanner(const std::shared_ptr<BSBanner>& banner);

    bool rightAlignment() const { return rightAlignment_; }
    // On a tablet, YES moves the picture and the caption 16 points right (21.28 on the large
    // tablet screen); on a phone nothing moves.
    void setRightAlignment(bool rightAlignment);

    platform::Label* textLabel() const { return textLabel_; }
    platform::ImageView* imageView() const { return imageView_; }
    const std::shared_ptr<BSTag>& bsTag() const { return bsTag_; }
    const std::shared_ptr<BSBanner>& banner() const { return banner_; }
    const std::shared_ptr<ToB_LCatalog>& catalog() const { return catalog_; }

    // The factor of the large tablet screen's tag metrics: 1.33 there, else 1.
    static double screenFactor();
    // The width of a tag: 72, or 95.76 on the large tablet screen.
    static double tagWidth();
    // How far a right-aligned tag moves on a tablet: 16, or 21.28 on the large tablet screen.
    static double alignmentShift();

private:
    void show(const QString& caption, const QString& pictureAddress);
    void placeAtCentre(double centreX);

    QPointer<platform::Label> textLabel_;
    QPointer<platform::ImageView> imageView_;
    bool rightAlignment_ = false;
    std::shared_ptr<BSTag> bsTag_;
    std::shared_ptr<BSBanner> banner_;
    std::shared_ptr<ToB_LCatalog> catalog_;
};
