#pragma once
// "已读": the books a community user marked as read, with the user's stars and note count; a
// tapped book opens the user's reading journey of it. Main thread only.

#include "community/people/BookListViewVC.h"

class HadReadBookListVC : public BookListViewVC {
    Q_OBJECT

public:
    static constexpr char kPath[] = "/mark_books";
    static constexpr char kTitle[] = "已读";
    static constexpr char kMarkParam[] = "mark";
    static constexpr int kReadMark = 2;
    static constexpr char kStarCellIdentifier[] = "BSBookListTableCell_";
    static constexpr char kNoteCountKey[] = "note_count";
    static constexpr char kEmptyImage[] = "Icon_Empty";
    static constexpr char kEmptyText[] = "\n还没有阅读记录";

    // `initWithUser:`.
    explicit HadReadBookListVC(std::shared_ptr<RXUser> user, QObject* parent = nullptr);

    QVariantMap extraParams() const override;
    Books parseRemoteBooks(const QVariantList& items) override;
    // A star row gets its own book setter; any other row the base's.
    void configureCell(platform::TableViewCell* cell,
                       const std::shared_ptr<BookModel>& book) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    // The title and mark of a subclass's list of the same path.
    HadReadBookListVC(std::shared_ptr<RXUser> user, const QString& title, QObject* parent);
    platform::View* emptyView() override;
};
