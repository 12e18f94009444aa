#pragma once
// The catalogue segment of a PDF document's side panel: the document's outline rows, indented
// by level, with their page numbers, under a header with the title and author. The row that
// holds the current page is selected as the panel shows; a tap closes the panel and asks the
// reading screen for the row's page. A document without outline says so in the footer. The
// rows are kept as given: a panel opened again only moves its selection. Main thread only.

#include "pdf/PDFCatalog.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/ReadingBookInfoHeaderView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

class BookModel;
class BookPositionGotoProtocol;

namespace platform {
class Label;
}

class PDFCatalogVC : public BaseReadSideVC {
    Q_OBJECT

public:
    static constexpr char kCellIdentifier[] = "ChapterCell";
    // The footer's text for a document without outline.
    static constexpr char kNoCatalogueText[] = "该书没有目录信息";
    static constexpr qreal kEmptyFooterHeight = 44;
    static constexpr qreal kEmptyLabelHeight = 36;
    static constexpr qreal kEmptyFontSize = 14;
    // Rows nested deeper than this are shown at this level.
    static constexpr qint64 kMaxLevel = 4;
    // curEntryID while no row holds the current page.
    static constexpr qint64 kNoEntry = -1;

    // `initWithBook:catalogEntries:`: the book's title and author are copied.
    PDFCatalogVC(const std::shared_ptr<BookModel>& book, std::vector<PDFCatalog> entries,
                 QObject* parent = nullptr);
    ~PDFCatalogVC() override;

    // The row of the current page; negative (or the largest integer) for none.
    qint64 curEntryID() const { return curEntryID_; }
    void setCurrentEntryID(qint64 row) { curEntryID_ = row; }
    // Not owned; the reading screen clears it before it goes.
    BookPositionGotoProtocol* delegate() const { return delegate_; }
    void setDelegate(BookPositionGotoProtocol* delegate) { delegate_ = delegate; }
    const std::vector<PDFCatalog>& entries() const { return entries_; }
    void setEntries(std::vector<PDFCatalog> entries) { entries_ = std::move(entries); }
    const QString& bookTitle() const { return bookTitle_; }
    void setBookTitle(const QString& title) { bookTitle_ = title; }
    const QString& author() const { return author_; }
    void setAuthor(const QString& author) { author_ = author; }
    // The title and author header; none when both are empty.
    ReadingBookInfoHeaderView* headerView() const { return header_; }

    // The footer's label: as wide as the table, centred, in the reader's text colour.
    static platform::Label* generateFooterView(const QString& text, platform::TableView* tableView);

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

private:
    const PDFCatalog* entryAt(const platform::IndexPath& indexPath) const;
    static qint64 shownLevel(const PDFCatalog& entry);

    qint64 curEntryID_ = kNoEntry;
    BookPositionGotoProtocol* delegate_ = nullptr;
    std::vector<PDFCatalog> entries_;
    QString bookTitle_;
    QString author_;
    QPointer<ReadingBookInfoHeaderView> header_;
};
