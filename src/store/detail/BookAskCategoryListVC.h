#pragma once
// The drop-down list of the book Q&A categories: one static row per category, the picked one
// in the theme colour. The title view shows it in a popover.

#include "src/store/detail/BookAskCategoryItem.h"
#include "src/ui/ALStaticTableViewController.h"

#include "platform/views/TableViewCell.h"

#include <QtCore/QList>

#include <memory>

// A row of the list: the category's name, centred; the theme colour while selected.
class BookAskCategoryItemCell : public platform::TableViewCell {
    Q_OBJECT

public:
    static constexpr double kSeparatorInset = 10;

    explicit BookAskCategoryItemCell(const std::shared_ptr<BookAskCategoryItem>& item);

    std::shared_ptr<BookAskCategoryItem> item() const { return item_.lock(); }
    void setSelected(bool selected, bool animated = false) override;

protected:
    void layoutSubviews() override;

private:
    std::weak_ptr<BookAskCategoryItem> item_;
};

class BookAskCategoryListVC : public ALStaticTableViewController {
    Q_OBJECT

public:
    using Items = QList<std::shared_ptr<BookAskCategoryItem>>;

    static constexpr double kRowHeight = 30;
    static constexpr double kBottomInset = 6;

    explicit BookAskCategoryListVC(QObject* parent = nullptr);

    const Items& categories() const { return categories_; }
    // One row per category, in order; an empty list leaves none.
    void setCategories(const Items& categories);
    // Marks exactly the rows of the item's id as selected.
    void setSelectedBookAskCategoryItem(const std::shared_ptr<BookAskCategoryItem>& item);
    QList<BookAskCategoryItemCell*> itemCells() const;

protected:
    void configTableView() override;

private:
    Items categories_;
};
