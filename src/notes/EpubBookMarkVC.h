#pragma once
// The bookmark segment of an EPUB book's side panel: the user's bookmarks of the book in
// sections under their chapter titles (chapters in spine order, bookmarks by paragraph and
// offset). A tap closes the panel and asks the reading screen to show the bookmark; deleting
// removes the rows and the emptied sections in one animation. The sections are read once and
// kept; a change notice naming chapter titles reads those titles again. Main thread only.

#include "notes/BookmarkBaseVC.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>
#include <optional>
#include <vector>

class EpubBookMarkVC : public BookmarkBaseVC {
    Q_OBJECT

public:
    using ReadBookmarks = std::vector<std::shared_ptr<ReadBookmark>>;

    // The segment title the reading screen gives the list.
    static constexpr char kTitle[] = "书签";
    static constexpr char kPageViewName[] = "阅读_书签页面_iOS";
    static constexpr char kCellIdentifier[] = "BookmarkCell";

    EpubBookMarkVC(const QString& userPin, qint64 ebookID, QObject* parent = nullptr);
    ~EpubBookMarkVC() override;

    // The chapter titles with bookmarks, read on first use.
    QStringList& naviTitles();
    // Chapter title to its bookmarks, filled title by title.
    QHash<QString, ReadBookmarks>& bookmarksInfo() { return bookmarksInfo_; }
    // The section's bookmarks, read on first use; empty past the last section.
    const ReadBookmarks& bookMarksAtSection(int section);
    // Reloads the rows from the sections read already.
    void reloadTableView();

    std::shared_ptr<ReadBookmark>
    bookmarkAtIndexPath(const platform::IndexPath& indexPath) override;
    void onTapBookMark(const std::shared_ptr<ReadBookmark>& bookmark) override;
    void deleteSelectedBookMarks() override;
    // Reads the titles the notice names again; other notices change nothing.
    void reloadBookmarks(const platform::Notification* notification) override;

    // ---- The table's questions ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    ReadBookmarks readBookmarks(const QString& title) const;

    std::optional<QStringList> naviTitles_;
    QHash<QString, ReadBookmarks> bookmarksInfo_;
    // Only one first read of the titles.
    std::mutex naviTitlesLock_;
};
