#pragma once
// The base of the note lists of an EPUB book's notes panel: one author's live notes of one
// book, read from the database in sections under the catalogue title of their place (in play
// order, notes by paragraph and offset within a section), with the title as section header.
// The lists are read again every time the screen appears; a tap on a note closes the panel
// and asks the reading screen to show its place. Main thread only.

#include "reader-tools/BaseReadSideVC.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class BookNoteItem;
class BookPositionGotoProtocol;

class EpubNoteListVC : public BaseReadSideVC {
    Q_OBJECT

public:
    using BookNoteItems = std::vector<std::shared_ptr<BookNoteItem>>;
    using NotesInfo = QHash<QString, BookNoteItems>;

    static constexpr char kCellIdentifier[] = "EpubNoteCell";

    // `initWithAuthorUID:ebookID:`; an empty author stands for the user pin.
    EpubNoteListVC(const QString& authorUID, qint64 ebookID, QObject* parent = nullptr);
    ~EpubNoteListVC() override;

    // The author given, else the user pin.
    QString authorUID() const;
    void setAuthorUID(const QString& authorUID) { authorUID_ = authorUID; }
    // Not owned; the reading screen clears it before it goes.
    BookPositionGotoProtocol* delegate() const { return delegate_; }
    void setDelegate(BookPositionGotoProtocol* delegate) { delegate_ = delegate; }

    // The section titles, read on first use.
    QStringList& naviTitles();
    // Section title to its notes, filled section by section.
    NotesInfo& notesInfo() { return notesInfo_; }
    // The section's notes, read on first use; empty past the last section.
    const BookNoteItems& notesAtSection(int section);
    // The note of a row; null when the row is past its section's notes.
    std::shared_ptr<BookNoteItem> noteItemAtIndexPath(const platform::IndexPath& indexPath);

    // Drops the sections, refreshes the empty state and reloads the table.
    void reloadNotes();
    // The empty state; nothing here.
    virtual void refreshBookNoteGuideView();
    // Reloads the rows from the sections read already.
    void reloadTableView();
    // Closes the panel and asks the reading screen to show the note's place.
    void onTapBookNote(const std::shared_ptr<BookNoteItem>& note);

    // ---- The table's questions ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QString authorUID_;
    BookPositionGotoProtocol* delegate_ = nullptr;
    std::optional<QStringList> naviTitles_;
    NotesInfo notesInfo_;
    // Only one first read of the titles.
    std::mutex naviTitlesLock_;
};
