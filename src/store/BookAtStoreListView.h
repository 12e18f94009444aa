#pragma once
// One book as a store list row draws it: the cover on the left and, beside it, the title, the
// author and up to two lines of the description, whose last line ends level with the cover's
// bottom. Tablet sizes where they differ.

#include "src/ui/BookCoverButton.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookAtStoreListView : public platform::View {
    Q_OBJECT

public:
    static constexpr const char* kPlaceholderCoverName = "Placeholder_BookCover_Medium";
    static constexpr double kCoverTop = 16;

    explicit BookAtStoreListView(const QRectF& frame = QRectF());

    // The row height of every container: the list cover's height + 32.
    static double viewHeight();

    const std::shared_ptr<BookModel>& book() const { return book_; }
    // A different object is stored and shown; the same object again changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book);
    // Fills the views from the book; nothing without one.
    void updateBookInfo();
    // Run after the texts are set; the cart's row fills its prices here.
    virtual void updatePriceLabels() {}
    // The room kept free at the right of the text column.
    virtual double leftMargin() const;

    // The views of a row, as the price row builds them too: the list cover at its place, the
    // title and the author labels.
    static std::unique_ptr<BookCoverButton> makeCover();
    static std::unique_ptr<platform::Label> makeTitle();
    static std::unique_ptr<platform::Label> makeAuthor();
    // The book's cover, or one drawn from its title when it has no address.
    static void showCover(BookCoverButton& cover, const BookModel& book);
    // The title's and the author's glyphs from the cover's top, in the text column.
    static void placeTitleAndAuthor(platform::Label& title, platform::Label& author,
                                    const QRectF& cover, double x, double width);

    BookCoverButton* cover() const { return cover_; }
    platform::Label* title() const { return title_; }
    platform::Label* author() const { return author_; }
    platform::RichTextLabel* recommendation() const { return recommendation_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> recommendation_;
    QPointer<platform::Label> title_;
    QPointer<platform::Label> author_;
    QPointer<BookCoverButton> cover_;
    std::shared_ptr<BookModel> book_;
};
