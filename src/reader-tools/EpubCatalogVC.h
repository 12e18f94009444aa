#pragma once
// The catalogue segment of an EPUB book's side panel: the book's navigation points in play
// order, indented by level, under a header with the title and author. Once every chapter is
// paginated in the current reading style (checked as the screen appears) each row shows its
// entry's page number; the entry the reader is in is selected as the screen shows. Entries
// whose chapter is not in the file are grey: in a try-read book a tap on one asks the reading
// screen for the locked position, elsewhere it is refused. A tap on any other entry asks the
// reading screen to jump there and closes the panel. Main thread only; page numbers are worked
// out only for the rows shown.

#include "data/BookModel.h"
#include "epub/EPub.h"
#include "reader-tools/BaseReadSideVC.h"
#include "reader-tools/ReadingBookInfoHeaderView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookPositionGotoProtocol;
class NaviPoint;

class EpubCatalogVC : public BaseReadSideVC {
    Q_OBJECT

public:
    // The segment title the reading screen gives the list.
    static constexpr char kTitle[] = "目录";
    static constexpr char kCellIdentifier[] = "NaviPointTableViewCell";
    static constexpr char kPageViewName[] = "阅读_目录页面_iOS";
    static constexpr qint64 kNotFound = -1;

    // `initWithNaviPoints:andEbook:`.
    EpubCatalogVC(EPub::NaviPoints naviPoints, const std::shared_ptr<BookModel>& book,
                  QObject* parent = nullptr);
    ~EpubCatalogVC() override;

    // Not owned; the reading screen clears it before it goes.
    BookPositionGotoProtocol* delegate() const { return delegate_; }
    void setDelegate(BookPositionGotoProtocol* delegate) { delegate_ = delegate; }
    std::shared_ptr<EPub> epub() const { return epub_.lock(); }
    void setEpub(const std::shared_ptr<EPub>& epub) { epub_ = epub; }
    const std::shared_ptr<NaviPoint>& currNaviPoint() const { return currNaviPoint_; }
    void setCurrNaviPoint(const std::shared_ptr<NaviPoint>& point) { currNaviPoint_ = point; }
    const EPub::NaviPoints& allNaviPoints() const { return allNaviPoints_; }
    void setAllNaviPoints(const EPub::NaviPoints& points) { allNaviPoints_ = points; }
    bool hasFinishedCalculation() const { return hasFinishedCalculation_; }
    void setHasFinishedCalculation(bool finished) { hasFinishedCalculation_ = finished; }
    quint64 bookPrePageCount() const { return bookPrePageCount_; }
    void setBookPrePageCount(quint64 count) { bookPrePageCount_ = count; }

    QString bkTitle() const { return bkTitle_; }
    QString author() const { return author_; }
    bool isTryRead() const { return isTryRead_; }
    ReadingBookInfoHeaderView* headerView() const { return header_; }

    // The row of the first entry with the point's id, or kNotFound.
    qint64 indexOfNaviPoint(const std::shared_ptr<NaviPoint>& point) const;
    void reloadTableView();

    // ---- The table's questions ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::IndexPath willSelectRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<NaviPoint> pointAt(const platform::IndexPath& indexPath) const;
    // The page number the row shows, empty when it cannot be worked out.
    QString pageNumberText(NaviPoint& point) const;

    QString bkTitle_;
    QString author_;
    bool isTryRead_ = false;
    bool hasFinishedCalculation_ = false;
    BookPositionGotoProtocol* delegate_ = nullptr;
    std::weak_ptr<EPub> epub_;
    std::shared_ptr<NaviPoint> currNaviPoint_;
    EPub::NaviPoints allNaviPoints_;
    quint64 bookPrePageCount_ = 0;
    QPointer<ReadingBookInfoHeaderView> header_;
    // The table width the rows were last measured for; -1 before any.
    qreal measuredWidth_ = -1;
};
