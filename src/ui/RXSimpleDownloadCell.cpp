/*
 * Switches a list row's accessory between a download button and a check mark. The deciding state
 * is downloadBtn_: while it is set, selection leaves the accessory and title colour alone, and
 * while it is null, setSelected supplies the check mark and shows or hides it. A tap on the button
 * goes through onTapDownload to the closure the owner set, which reuse clears. Layout then fits
 * the title around whichever accessory is present.
 */
#include "ui/RXSimpleDownloadCell.h"

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/DownloadBtn.h"
#include "ui/ListCellStyle.h"
#include "util/QEBConstants.h"

RXSimpleDownloadCell::RXSimpleDownloadCell(CellStyle style, const QString& reuseIdentifier)
    : CustomDeleteConfirmCell(style, reuseIdentifier) {
    platform::Label* title = textLabel();
    title->setFont(platform::systemFont(ListCellStyle::titleFontSize()));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setTextAlignment(platform::TextAlignment::Left);
    title->setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
}

std::unique_ptr<DownloadBtn> RXSimpleDownloadCell::DownloadBtnClass(platform::Button::Type type,
                                                                    const QRectF& frame) const {
    return std::make_unique<DownloadBtn>(type, frame);
}

platform::Image RXSimpleDownloadCell::checkMarkImage() const {
    return platform::Image::named(QString::fromLatin1(kCheckmarkImageName));
}

DownloadBtn* RXSimpleDownloadCell::downloadBtn() {
    if (!downloadBtn_) {
        // Made through the virtual factory, so a subclass's own button type gets the same title,
        // mask and tap target.
        std::unique_ptr<DownloadBtn> button = DownloadBtnClass(
            platform::Button::Type::System, QRectF(0, 0, kDownloadBtnWidth, bounds().height()));
        button->setAutoresizingMask(FlexibleHeight);
        button->setTitle(QString::fromUtf8(kDownloadTitle));
        button->addTarget(this, &RXSimpleDownloadCell::onTapDownload,
                          platform::Control::TouchUpInside);
        // Kept by the row until it becomes the accessory view.
        button->setParent(this);
        downloadBtn_ = button.release();
    }
    return downloadBtn_;
}

void RXSimpleDownloadCell::setDownloadBtnShow(bool show) {
    if (show) {
        setAccessoryView(downloadBtn());
    } else {
        // The local guarded pointer keeps the button reachable after the member is cleared, and
        // turns null if removing the accessory already destroyed it. deleteLater waits for the
        // event loop, so the button is not deleted here in the middle of its own tap.
        QPointer<DownloadBtn> dropped = downloadBtn_;
        downloadBtn_ = nullptr;
        setAccessoryView(nullptr);
        if (dropped) {
            dropped->deleteLater();
        }
    }
    setNeedsLayout();
}

void RXSimpleDownloadCell::onTapDownload(platform::Button*) {
    if (callBack_) {
        callBack_(this);
    }
}

void RXSimpleDownloadCell::setSelected(bool selected, bool animated) {
    CustomDeleteConfirmCell::setSelected(selected, animated);
    // The getter alone creates the button, so even calling downloadBtn() without showing it turns
    // the check mark handling off.
    if (downloadBtn_) {
        return;
    }
    // The cast gives null both for a missing accessory, as after setDownloadBtnShow(false), and
    // for one that is not an image.
    if (!qobject_cast<platform::ImageView*>(accessoryView())) {
        setAccessoryView(new platform::ImageView(checkMarkImage()));
        setNeedsLayout();
    }
    textLabel()->setTextColor(selected ? QEBConstants::themeMainColor()
                                       : ListCellStyle::darkGrey());
    accessoryView()->setHidden(!selected);
}

void RXSimpleDownloadCell::prepareForReuse() {
    CustomDeleteConfirmCell::prepareForReuse();
    callBack_ = nullptr;
    textLabel()->setTextColor(ListCellStyle::darkGrey());
    if (accessoryView()) {
        // A button stays visible on a reused row; a check mark stays hidden until setSelected
        // shows it again.
        accessoryView()->setHidden(!downloadBtn_);
    }
}

void RXSimpleDownloadCell::layoutSubviews() {
    CustomDeleteConfirmCell::layoutSubviews();
    const qreal w = bounds().width();
    const qreal midY = bounds().height() / 2;
    const qreal e = ListCellStyle::sideInset();
    platform::View* accessory = accessoryView();
    const qreal accessoryWidth = accessory ? accessory->frame().width() : 0;
    platform::Label* title = textLabel();
    const qreal height = title->sizeThatFits(QSizeF()).height();
    // On a phone, a 320-point row with a 48-point button leaves the title 320 - 48 - 48 = 224
    // points.
    const qreal width = w - (ListCellStyle::isPad() ? 72 : 48) - accessoryWidth;
    title->setFrame(QRectF(e, midY - height / 2, width, height));
    if (accessory) {
        // Centring half its width plus the side inset from the edge leaves exactly the side inset
        // to the right of the accessory.
        ListCellStyle::centre(*accessory, w - accessoryWidth / 2 - e, midY);
    }
}
