#pragma once
// The bar across the top of the reading screens. It holds up to five buttons, each made on
// its first request: back and buy at the left, and from the right edge inwards bookmark,
// read-aloud and search, side by side. The bar only shapes and places them; the screen that
// owns it asks for the buttons it wants and connects them. The buttons sit centred in the
// bottom row of the bar, so a taller bar keeps the status bar's strip above them.

#include "notes/BookmarkBtn.h"
#include "reader-tools/ReaderAudioBtn.h"
#include "reader-tools/ReaderSearchBtn.h"
#include "reader-tools/VNSimpleBtn.h"
#include "ui/PopupNavigationBar.h"
#include "ui/RoundCornerButton.h"

#include <QtCore/QPointer>

class ReaderNavigationBar : public PopupNavigationBar {
    Q_OBJECT

public:
    static constexpr char kBackImageName[] = "Reader_Btn_Back";
    // The buy button's title key in the app's strings.
    static constexpr char kBuyTitleKey[] = "购买";
    static constexpr qreal kButtonHeight = 30;

    explicit ReaderNavigationBar(const QRectF& frame = QRectF());

    // ---- Sizes by device and orientation ----
    static qreal buttonWidth();
    static qreal buyButtonWidth();
    // The inset of the back button from the left and of the bookmark button from the right.
    static qreal sideInset();
    static qreal buyButtonGap();
    // The row the buttons are centred in: 44 points, 32 on a phone in landscape.
    static qreal buttonRowHeight();
    // Whether the status bar stands upright (portrait or upside down).
    static bool isStatusBarPortrait();

    // ---- The buttons, made and added on first request ----
    VNSimpleBtn* backBtn();
    RoundCornerButton* buyBtn();
    BookmarkBtn* bookMarkBtn();
    ReaderAudioBtn* audioBtn();
    ReaderSearchBtn* searchBtn();

    // The buttons already requested (nullptr for the others); these make nothing.
    VNSimpleBtn* existingBackBtn() const { return backBtn_; }
    RoundCornerButton* existingBuyBtn() const { return buyBtn_; }
    BookmarkBtn* existingBookMarkBtn() const { return bookMarkBtn_; }
    ReaderAudioBtn* existingAudioBtn() const { return audioBtn_; }
    ReaderSearchBtn* existingSearchBtn() const { return searchBtn_; }

protected:
    void layoutSubviews() override;

private:
    // Adds a button just made and asks for a layout.
    void adopt(platform::View* button);

    QPointer<VNSimpleBtn> backBtn_;
    QPointer<RoundCornerButton> buyBtn_;
    QPointer<BookmarkBtn> bookMarkBtn_;
    QPointer<ReaderAudioBtn> audioBtn_;
    QPointer<ReaderSearchBtn> searchBtn_;
};
