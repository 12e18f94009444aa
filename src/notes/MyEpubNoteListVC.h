#pragma once
// The segment "我的笔记" of an EPUB book's notes panel: the reader's own notes of the book.
// Besides the base list it has an edit mode that selects several notes and deletes them after
// a confirmation, deletes one note at once with a swipe, tells the reading screen which
// chapters lost notes, and shows a hint when the book has no notes. Main thread only.

#include "notes/EpubNoteListVC.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <vector>

class MyEpubNoteListVC : public EpubNoteListVC {
    Q_OBJECT

public:
    // Called after a deletion with the chapter idrefs of every deleted note.
    using DeleteAction = std::function<void(const QSet<QString>& chapterItemRefs)>;

    // The segment title the reading screen gives the list.
    static constexpr char kTitle[] = "我的笔记";
    static constexpr char kEditingTitle[] = "选择笔记";
    static constexpr char kPageViewName[] = "阅读_笔记页面_iOS";
    static constexpr char kEmptyImageName[] = "Note_Null";
    static constexpr char kEmptyTitle[] = "您还没有添加笔记";
    static constexpr char kEmptyLittleTitle[] = "阅读时长按以选中文字可添加笔记/划线";

    using EpubNoteListVC::EpubNoteListVC;
    ~MyEpubNoteListVC() override;

    // The author's live notes in the book, as of the last empty-state refresh.
    qint64 noteCount() const { return noteCount_; }
    const DeleteAction& deleteAction() const { return deleteAction_; }
    void setDeleteAction(DeleteAction action) { deleteAction_ = std::move(action); }

    // Enters or leaves edit mode.
    void onTapEdit();
    // Deletes the notes of the rows from the database and from the list.
    void deleteSelectedBookNotes(const std::vector<platform::IndexPath>& indexPaths);
    // In edit mode the delete button: asks before deleting the selected notes.
    void onTapBackToRead(platform::Button* sender) override;
    // Counts the notes; the hint and no edit button without any.
    void refreshBookNoteGuideView() override;

    // ---- The table's questions ----
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    platform::TableViewCell::EditingStyle
    editingStyleForRow(platform::TableView* tableView,
                       const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView* tableView,
                            platform::TableViewCell::EditingStyle style,
                            const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void didDeselectRow(platform::TableView* tableView,
                        const platform::IndexPath& indexPath) override;

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    qint64 noteCount_ = 0;
    DeleteAction deleteAction_;
};
