#pragma once
// The bookmark segment of a PDF document's side panel: the user's page bookmarks of the
// document, by page. A tap closes the panel and asks the reading screen for the bookmark's
// page; deleting removes the selected rows in one animation. The rows are read from the
// database on first use and again after every bookmark change or sync. Main thread only.

#include "notes/BookmarkBaseVC.h"

#include <optional>
#include <vector>

class PDFBookMarkVC : public BookmarkBaseVC {
    Q_OBJECT

public:
    using ReadBookmarks = std::vector<std::shared_ptr<ReadBookmark>>;

    static constexpr char kCellIdentifier[] = "PDFBookMarkCell";

    PDFBookMarkVC(const QString& userPin, qint64 ebookID, QObject* parent = nullptr);
    ~PDFBookMarkVC() override;

    // The rows, read from the database when none are held.
    ReadBookmarks& bookmarks();
    void setBookmarks(ReadBookmarks bookmarks) { bookmarks_ = std::move(bookmarks); }

    std::shared_ptr<ReadBookmark>
    bookmarkAtIndexPath(const platform::IndexPath& indexPath) override;
    void onTapBookMark(const std::shared_ptr<ReadBookmark>& bookmark) override;
    // Drops the rows and shows them read again.
    void reloadBookmarks(const platform::Notification* notification) override;
    void deleteSelectedBookMarks() override;

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    std::optional<ReadBookmarks> bookmarks_;
};
