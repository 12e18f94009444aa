#pragma once
// One row of a team reading list: the cover, the title on up to two lines, how many members
// are reading the book and have finished it (with their shares of all members) and the day it
// was recommended. The list hosting the row sizes it by cellHeight() and handles its taps; the
// row itself takes no touch.

#include "src/enterprise/team/TeamReadBookModel.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class BSReadingBookListTableCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr const char* kReuseIdentifier = "BSReadingBookListTableCell_identifier";
    static constexpr const char* kReadingFormat = "%ld人在读，占比%.0f%%";
    static constexpr const char* kReadedFormat = "%ld人读完，占比%.0f%%";
    static constexpr const char* kCreatedFormat = "推荐时间：%@";
    static constexpr const char* kPlaceholderImageName = "Placeholder_BookCover_Medium";
    static constexpr int kTitleLines = 2;

    explicit BSReadingBookListTableCell(CellStyle style = CellStyle::Default,
                                        const QString& reuseIdentifier = QString());
    ~BSReadingBookListTableCell() override;

    // The shelf's cover height and 10 above and below it.
    static double cellHeight();

    const std::shared_ptr<TeamReadBookModel>& book() const { return book_; }
    // Replaces every text and the cover, and fits the title again.
    void setBook(const std::shared_ptr<TeamReadBookModel>& book);

    BookCoverButton* cover() const { return cover_; }
    platform::RichTextLabel* titleLab() const { return titleLab_; }
    platform::Label* readingLab() const { return readingLab_; }
    platform::Label* readedLab() const { return readedLab_; }
    platform::Label* createdLab() const { return createdLab_; }

protected:
    void layoutSubviews() override;

private:
    static double margin();
    void showCover();
    // The height the title needs within two lines at the row's present width.
    double fittedTitleHeight() const;

    std::shared_ptr<TeamReadBookModel> book_;
    QPointer<BookCoverButton> cover_;
    QPointer<platform::RichTextLabel> titleLab_;
    QPointer<platform::Label> readingLab_;
    QPointer<platform::Label> readedLab_;
    QPointer<platform::Label> createdLab_;
};
