/*
 * Declares a row that shares ownership of its book model and shows it through two subviews.
 */
#pragma once
// One book of the books-read list: its cover and "读过了《name》".

#include "src/community/experience/ReadBookModel.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Label.h"

#include <QtCore/QPointer>

#include <memory>

class ReadBookListCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    // Holds Chinese text, so it has to be read as UTF-8; `%1` takes the book's name.
    static constexpr char kNameFormat[] = "读过了《%1》";
    static constexpr char kPlaceholderImage[] = "Placeholder_BookCover_Medium";
    static constexpr double kCropRateOfLR = 0.17;

    // `width` must be the final row width, since the name label's width is worked out from it only
    // once.
    ReadBookListCell(qreal width, const QString& reuseIdentifier);

    const std::shared_ptr<ReadBookModel>& readBookModel() const { return readBookModel_; }
    void setReadBookModel(std::shared_ptr<ReadBookModel> model);
    BookCoverButton* bookImage() const { return bookImage_; }
    platform::Label* bookNameLable() const { return bookNameLable_; }

private:
    // QPointer turns null when its view is destroyed, so these members do not keep the subviews
    // alive, whereas the model is kept.
    std::shared_ptr<ReadBookModel> readBookModel_;
    QPointer<BookCoverButton> bookImage_;
    QPointer<platform::Label> bookNameLable_;
};
