#pragma once
// A book as a store grid shows it: the cover, two lines of title under it and, as the book
// set's display hint asks, the author, the list price (struck through) and the selling price,
// stacked under the title without gaps for the hidden ones. The text column is a whole number
// of characters wide and centred under the cover.

#include "src/store/BSLineLabel.h"
#include "src/ui/BookCoverButton.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class BookModel;

class BookAtStoreCoverView : public platform::View {
    Q_OBJECT

public:
    static constexpr const char* kCellIdentifier = "BookAtStoreCoverView";
    // The hint's keys: each shows one line under the title.
    static constexpr const char* kAuthorKey = "author";
    static constexpr const char* kPriceKey = "price";
    static constexpr const char* kQvPriceKey = "qvPrice";
    // A price as the covers show it, with a trailing space.
    static constexpr const char* kPriceFormat = "%.2f Kora币 ";

    explicit BookAtStoreCoverView(const QRectF& frame = QRectF());
    ~BookAtStoreCoverView() override;

    // The cover, a gap of 8, two title lines, one author line and a bottom margin.
    static QSizeF itemSize();
    // As itemSize() with one line per key the hint holds (one line for no hint).
    static QSizeF itemSizeWithShowInfo(const QString& showInfo);
    static QString cellIndentifier();

    // The cover (falling back to the large cover), the title and the author; which lines show
    // is left as it is.
    virtual void updateBookInfo(const BookModel& book);
    // The cover and the title, then the lines the hint asks for (the author alone for none).
    void updateBookInfo(const BookModel& book, const QString& showInfo);

    BookCoverButton* coverView() const { return coverView_; }
    platform::RichTextLabel* titleLbl() const { return titleLbl_; }
    platform::Label* authorLabel() const { return authorLabel_; }
    BSLineLabel* priceLbl() const { return priceLbl_; }
    platform::Label* qvPriceLbl() const { return qvPriceLbl_; }

protected:
    void layoutSubviews() override;
    // The cover and the title alone.
    void updateCoverAndTitle(const BookModel& book);
    // Shows the list or the selling price of the book.
    void showPrice(const BookModel& book);
    void showQvPrice(const BookModel& book);

private:
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::RichTextLabel> titleLbl_;
    QPointer<platform::Label> authorLabel_;
    QPointer<BSLineLabel> priceLbl_;
    QPointer<platform::Label> qvPriceLbl_;
};
