#pragma once
// "草稿箱": the user's drafts, newest first, each reopened in the composer it came from and
// deleted with a swipe. The list is a copy of the draft store's, kept current by the store's
// save and delete notifications (they also arrive while a reopened composer is on top). On a
// tablet an empty title row comes first. With no draft the table shows an empty state.
// Main thread.

#include "src/app/NKNavigationController.h"
#include "src/net/WithRXRequestTableViewController.h"
#include "src/store/ZOZuruRateDelegate.h"

#include "platform/core/NotificationCenter.h"

#include <memory>
#include <vector>

class TweetDraftInfo;

class TweetDraftsVC : public WithRXRequestTableViewController,
                      public ZOZuruRateDelegate,
                      public NKNavigationControllerDelegate {
    Q_OBJECT

public:
    using Drafts = std::vector<std::shared_ptr<TweetDraftInfo>>;

    static constexpr char kTitle[] = "草稿箱";
    static constexpr char kEmptyImage[] = "Icon_Drafts";
    static constexpr char kEmptyLittleTitle[] = "取消发布或发布失败的内容可以保存在草稿箱";
    static constexpr char kEditTitle[] = "编辑";
    static constexpr char kDoneTitle[] = "完成";
    static constexpr char kTitleCellIdentifier[] = "iBTitleCell";
    static constexpr qreal kTitleRowHeight = 48;
    static constexpr qreal kDraftRowHeight = 60;
    static constexpr qint64 kDeselectDelayMs = 300;

    // `initWithStyle:`: copies the store's drafts; the bottom bar hides when pushed.
    explicit TweetDraftsVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                           QObject* parent = nullptr);
    ~TweetDraftsVC() override;

    // In store order (oldest first).
    const Drafts& drafts() const { return drafts_; }
    // The draft a row shows; null for the tablet's title row or a row out of range.
    std::shared_ptr<TweetDraftInfo> draftAtRow(int row) const;
    // The name a type has in the box ("" for an unknown type).
    static QString tweetTypeName(qint64 type);
    // The name the row's strip shows: a comment draft says whether it was a comment or a
    // forward.
    static QString kindName(const TweetDraftInfo& draft);

    // Makes the composer the draft reopens in, set up with the draft (its text as plain text,
    // for every type); null for a type that opens nothing.
    std::unique_ptr<platform::ViewController>
    composerForDraft(const std::shared_ptr<TweetDraftInfo>& draft);

    // Flips the table's edit mode; the right item says "完成" while editing, else "编辑".
    void editDrafts();

    void onDidSaveDrafts(const platform::Notification& notification);
    void onDidDeleteDrafts(const platform::Notification& notification);

    // The drag-back is off: a horizontal swipe reaches the rows.
    std::optional<bool> canDragBackInThisView() const override { return false; }

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    bool shouldHighlightRow(platform::TableView* tableView,
                            const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView* tableView,
                            platform::TableViewCell::EditingStyle style,
                            const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    // The list's table, which lays the empty state out again when its height changes (the
    // state fills the table).
    void loadView() override;

private:
    // Rows before the first draft: the tablet's title row.
    int leadingRows() const;
    platform::TableViewCell* titleCell(platform::TableView* tableView);
    void reloadTable();
    // Lays the empty state out again when the table's height is not the one it was given.
    void fitEmptyState();

    platform::TableView::Style style_;
    Drafts drafts_;
    // The height the empty state was last given.
    qreal emptyFooterHeight_ = -1;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> saveObserver_;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> deleteObserver_;
};
