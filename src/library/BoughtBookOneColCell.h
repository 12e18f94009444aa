#pragma once
// The library lists' book row with a download button at the right edge: the button shows the
// book's download state and its taps go to the delegate; a store book of a format the app
// cannot open shows a prompt instead; the detail line names a gift's giver, a subscription
// book the card cannot open, or the time left on a loan. Main thread.

#include "src/library/BookOneColCell.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/ui/DownloadBtn.h"

#include "platform/views/WeakDelegate.h"

class BoughtBookOneColCell : public BookOneColCell {
    Q_OBJECT

public:
    static constexpr char kReadOnPcPrompt[] = "请在PC上阅读";
    static constexpr char kGiftFormat[] = "%1 赠送";
    static constexpr char kNoZestText[] = "暂不支持Zest";
    static constexpr double kButtonWidth = 60;
    static constexpr double kPromptWidth = 200;
    static constexpr double kPromptHeight = 20;
    static constexpr double kPromptFontSize = 12;

    BoughtBookOneColCell(double width, const QString& identifier);

    const std::shared_ptr<BookModel>& bookModel() const { return bookModel_; }
    DownloadBtn* downloadBtn() const { return downloadBtn_; }
    platform::Label* rightPromptLb() const { return rightPromptLb_; }
    BoughtBookOneColCellDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a QObject delegate is forgotten when it is destroyed.
    void setDelegate(BoughtBookOneColCellDelegate* delegate) { delegate_.reset(delegate); }

    // Keeps the book and fills the row again from it; nothing of the previous book survives
    // (but see the base for a document without its record).
    void updateBookModel(const std::shared_ptr<BookModel>& book) override;
    // The button's action: the delegate hears of the tap, when the row has a book.
    void onTapDownloadBtn(platform::Button* button);

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<BookModel> bookModel_;
    QPointer<DownloadBtn> downloadBtn_;
    QPointer<platform::Label> rightPromptLb_;
    platform::WeakDelegate<BoughtBookOneColCellDelegate> delegate_;
};
