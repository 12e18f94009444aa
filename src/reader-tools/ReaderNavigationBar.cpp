/*
 * Makes the reading bar's buttons on demand and places those that exist. Each accessor builds its
 * button with a provisional frame and passes it to adopt, which adds it and asks for a layout;
 * layoutSubviews then sets the real position. Sizes depend on the device kind, and the row height
 * on a phone also on the status bar's orientation, so a status bar change asks for a new layout.
 * Back is placed before buy and audio before search, because the second of each pair reads the
 * first one's frame.
 */
#include "reader-tools/ReaderNavigationBar.h"

#include "notes/BookmarkBtn.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/Application.h"
#include "reader-tools/ReaderAudioBtn.h"
#include "reader-tools/ReaderSearchBtn.h"
#include "reader-tools/VNSimpleBtn.h"
#include "ui/QEBThemeColor.h"
#include "ui/RoundCornerButton.h"
#include "util/QEBConstants.h"

namespace {

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Changes the origin alone, so a button keeps the size it was made with.
void moveTo(platform::View* view, qreal x, qreal y) {
    QRectF frame = view->frame();
    frame.moveTopLeft(QPointF(x, y));
    view->setFrame(frame);
}

} // namespace

ReaderNavigationBar::ReaderNavigationBar(const QRectF& frame)
    : PopupNavigationBar(frame) {
    // The row's height follows the status bar's orientation, also when the owner keeps the
    // bar's frame on a rotation.
    connect(&platform::Application::shared(), &platform::Application::statusBarChanged, this,
            [this] { setNeedsLayout(); });
}

qreal ReaderNavigationBar::buttonWidth() {
    return isPad() ? 48 : 40;
}

qreal ReaderNavigationBar::buyButtonWidth() {
    return isPad() ? 54 : 48;
}

qreal ReaderNavigationBar::sideInset() {
    return isPad() ? 4 : 8;
}

qreal ReaderNavigationBar::buyButtonGap() {
    return isPad() ? 12 : 8;
}

bool ReaderNavigationBar::isStatusBarPortrait() {
    const auto orientation = platform::Application::shared().statusBarOrientation();
    return orientation == platform::Application::Orientation::Portrait ||
           orientation == platform::Application::Orientation::PortraitUpsideDown;
}

qreal ReaderNavigationBar::buttonRowHeight() {
    if (isPad()) {
        return 44;
    }
    return isStatusBarPortrait() ? 44 : 32;
}

void ReaderNavigationBar::adopt(platform::View* button) {
    addSubview(button);
    setNeedsLayout();
}

VNSimpleBtn* ReaderNavigationBar::backBtn() {
    // The QPointer reads as null once its button is destroyed, so the next request makes a new
    // one.
    if (!backBtn_) {
        backBtn_ = new VNSimpleBtn(QRectF(sideInset(), 0, buttonWidth(), kButtonHeight),
                                   platform::Image::named(QString::fromLatin1(kBackImageName)));
        adopt(backBtn_);
    }
    return backBtn_;
}

RoundCornerButton* ReaderNavigationBar::buyBtn() {
    if (!buyBtn_) {
        // release() gives up the smart pointer's ownership; adopt then adds the button to the bar.
        buyBtn_ = RoundCornerButton::buttonWithType(platform::Button::Type::System).release();
        // After the back button, or the gap from the left edge when there is none (as the
        // layout places it).
        const qreal left = backBtn_ ? backBtn_->frame().right() : 0;
        buyBtn_->setFrame(QRectF(left + buyButtonGap(), 0, buyButtonWidth(), kButtonHeight));
        buyBtn_->setTitle(platform::localizedString(QString::fromUtf8(kBuyTitleKey)));
        // The edition's colour, not the reader's: the button keeps it in the night theme.
        QEBThemeColor::qeb_updateColorWithBlock<RoundCornerButton>(
            buyBtn_, [](RoundCornerButton* button) {
                button->setTintColor(QEBConstants::themeMainColor());
            });
        adopt(buyBtn_);
    }
    return buyBtn_;
}

BookmarkBtn* ReaderNavigationBar::bookMarkBtn() {
    if (!bookMarkBtn_) {
        bookMarkBtn_ = new BookmarkBtn(QRectF(0, 0, buttonWidth(), kButtonHeight));
        adopt(bookMarkBtn_);
    }
    return bookMarkBtn_;
}

ReaderAudioBtn* ReaderNavigationBar::audioBtn() {
    if (!audioBtn_) {
        audioBtn_ = ReaderAudioBtn::buttonWithType(platform::Button::Type::System).release();
        audioBtn_->setFrame(QRectF(0, 0, buttonWidth(), kButtonHeight));
        audioBtn_->updateTintColor();
        adopt(audioBtn_);
    }
    return audioBtn_;
}

ReaderSearchBtn* ReaderNavigationBar::searchBtn() {
    if (!searchBtn_) {
        searchBtn_ = new ReaderSearchBtn(QRectF(0, 0, buttonWidth(), kButtonHeight));
        searchBtn_->updateTintColor();
        adopt(searchBtn_);
    }
    return searchBtn_;
}

void ReaderNavigationBar::layoutSubviews() {
    PopupNavigationBar::layoutSubviews();
    const qreal row = buttonRowHeight();
    const qreal width = bounds().width();
    // Centres the button in the row, then shifts it down by the height above the row. In a bar 64
    // high with a row of 44, y = 7 + 20 = 27; in a bar 32 high with a row of 32, y = 1 + 0 = 1.
    const qreal y = (row - kButtonHeight) / 2 + (bounds().height() - row);
    if (backBtn_) {
        moveTo(backBtn_, sideInset(), y);
    }
    if (buyBtn_) {
        // The back button has already been moved, so its right edge is current. On a phone that
        // edge is 8 + 40 = 48, which puts the buy button at 56.
        const qreal left = backBtn_ ? backBtn_->frame().right() : 0;
        moveTo(buyBtn_, left + buyButtonGap(), y);
    }
    if (bookMarkBtn_) {
        moveTo(bookMarkBtn_, width - buttonWidth() - sideInset(), y);
    }
    // The read-aloud and search buttons close up to the right from the bookmark button's
    // place, whether or not the owner asked for the bookmark button.
    const qreal bookmarkLeft = width - buttonWidth() - sideInset();
    if (audioBtn_) {
        moveTo(audioBtn_, bookmarkLeft - buttonWidth(), y);
    }
    if (searchBtn_) {
        // On a phone with a bar 375 wide, bookmarkLeft is 327, the audio button starts at 287 and
        // search at 247; without the audio button search takes 287.
        const qreal nextLeft = audioBtn_ ? audioBtn_->frame().left() : bookmarkLeft;
        moveTo(searchBtn_, nextLeft - buttonWidth(), y);
    }
}
