#pragma once
// The tablet's form of a book's action bar: a row of small bordered buttons in the detail
// header, level with the bottom of the cover. It keeps the phone bar's actions, replies and
// download events, and replaces the buttons, their choice and the progress display; while
// the book downloads a disabled progress button lies over the others.

#include "src/store/detail/BookDetailToolBar.h"
#include "src/store/detail/VipPadBtn.h"

class BookDetailHeadBar : public BookDetailToolBar {
    Q_OBJECT

public:
    static constexpr double kHeadBarHeight = 26;
    static constexpr double kButtonGap = 12;
    static constexpr double kBuyWidth = 90;
    static constexpr double kCardWidth = 66;
    static constexpr double kBorrowWidth = 80;
    static constexpr double kTryWidth = 66;
    static constexpr double kReadWidth = 66;
    static constexpr char kBlackBorderImage[] = "Border_ListBtn_Black_S24_iPad";
    static constexpr char kDisabledBorderImage[] = "Border_ListBtn_Disable_S24_iPad";
    static constexpr char kRedImage[] = "ListBtn_Red_S26";

    explicit BookDetailHeadBar(const QRectF& frame = QRectF());
    ~BookDetailHeadBar() override;

    VipPadBtn* zestreadPadBtn() const { return zestreadPadBtn_; }
    platform::Button* buyPadBtn() const { return buyPadBtn_; }
    platform::Button* readPadBtn() const { return readPadBtn_; }
    platform::Button* borrowPadBtn() const { return borrowPadBtn_; }
    platform::Button* tryreadPadBtn() const { return tryreadPadBtn_; }
    platform::Button* tryAndBorrowPadBtn() const { return tryAndBorrowPadBtn_; }
    platform::Button* pregressPadBtn() const { return pregressPadBtn_; }

    void refreshWithBookModel(const std::shared_ptr<BookModel>& book) override;
    void updateLoading() override;

    // Restyle a pad button: black border, or filled with the theme colour.
    void btnChangeToBlack(platform::Button* button);
    void btnChangeToRed(platform::Button* button);
    // Disables (or enables) every pad button but the progress one.
    void needDisableBtns(bool disable);

private:
    void buildPadViews();
    // The buttons of a book that is neither free nor bought.
    void chooseSaleButtons(const BookModel& book);

    QPointer<VipPadBtn> zestreadPadBtn_;
    QPointer<platform::Button> buyPadBtn_;
    QPointer<platform::Button> readPadBtn_;
    QPointer<platform::Button> borrowPadBtn_;
    QPointer<platform::Button> tryreadPadBtn_;
    QPointer<platform::Button> tryAndBorrowPadBtn_;
    QPointer<platform::Button> pregressPadBtn_;
};
