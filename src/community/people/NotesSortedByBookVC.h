#pragma once
// "笔记": the store books and imported documents in which a community user wrote notes, each
// with its note count; a tapped row opens the user's reading journey of it. After a note was
// removed on a journey the list reloads the next time it appears. Main thread only.

#include "community/people/BookListViewVC.h"

class NotesSortedByBookVC : public BookListViewVC {
    Q_OBJECT

public:
    static constexpr char kPath[] = "/users/books_notes";
    static constexpr char kTitle[] = "笔记";
    static constexpr char kReplyKey[] = "book_notes";
    static constexpr char kBookKey[] = "book";
    static constexpr char kDocumentKey[] = "document";
    static constexpr char kNoteCountKey[] = "note_count";
    static constexpr char kNoteCountFormat[] = "笔记 %1";
    static constexpr char kEmptyImage[] = "Icon_Emptynote";
    static constexpr char kEmptyTitle[] = "暂无笔记";
    static constexpr char kEmptyText[] = "阅读时长按以选中文字可添加笔记";
    static constexpr char kEmptyButton[] = "去社区逛逛吧";
    static constexpr double kDeselectSeconds = 0.5;

    // `initWithUser:`.
    explicit NotesSortedByBookVC(std::shared_ptr<RXUser> user, QObject* parent = nullptr);
    ~NotesSortedByBookVC() override;

    bool isNeedRefresh() const { return isNeedRefresh_; }

    Books parseRemoteBooks(const QVariantList& items) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void OnNeedRefreshNoteList(const platform::Notification& notification);
    // The empty view's button: closes this page and switches to the community timeline.
    void GotoTimeline();
    void deselect();

protected:
    void viewWillAppear(bool animated) override;
    platform::View* emptyView() override;

private:
    bool isNeedRefresh_ = false;
};
