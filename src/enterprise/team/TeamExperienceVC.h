#pragma once
// The team reading-experience page ("团队阅历") of the enterprise edition: a full-height table
// with the team head as its header and six cards, one per row, each loading and drawing its
// own data; over it a translucent top bar that turns opaque as the head scrolls away. The six
// cards are made up front when the view loads, each with the page as delegate and one
// reLoadData; a card whose height changed asks the page to reload the table. Opened from the
// reading room's statistics. Main thread only.

#include "src/enterprise/team/TeamExperienceHeadView.h"
#include "src/enterprise/team/TeamExperienceTopBar.h"
#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookBaseCellDelegate.h"

#include "platform/views/Application.h"
#include "platform/views/TableView.h"
#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <array>

namespace platform {
class Button;
} // namespace platform

class TeamExperienceVC : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public TeamReadBookBaseCellDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "团队阅历";
    static constexpr int kCardCount = 6;
    // The cards' rows, in order.
    enum Row {
        kLoveToReadRow = 0,
        kReadTimeRow,
        kReadBookWormRow,
        kReadBookMovementsRow,
        kReadBookSenseRow,
        kReadBookListRow,
    };
    // The reuse identifier of each row's card, in row order.
    static const std::array<const char*, kCardCount>& reuseIdentifiers();

    explicit TeamExperienceVC(QObject* parent = nullptr);
    ~TeamExperienceVC() override;

    platform::TableView* tableView() const { return tableView_; }
    TeamExperienceTopBar* topBarView() const { return topBarView_; }
    TeamExperienceHeadView* headView() const { return headView_; }
    // The card of a row; nullptr before the view loads or for a row outside 0 to 5.
    TeamReadBookBaseCell* card(int row) const;
    TeamReadBookBaseCell* loveToReadCell() const { return card(kLoveToReadRow); }
    TeamReadBookBaseCell* readTimeCell() const { return card(kReadTimeRow); }
    TeamReadBookBaseCell* readBookWormCell() const { return card(kReadBookWormRow); }
    TeamReadBookBaseCell* readBookMovementsCell() const { return card(kReadBookMovementsRow); }
    TeamReadBookBaseCell* readBookSenseCell() const { return card(kReadBookSenseRow); }
    TeamReadBookBaseCell* readBookListCell() const { return card(kReadBookListRow); }

    // ---- Actions ----
    // Hides the slide-in panel the page sits in, else pops the page.
    void back(platform::Button* sender);
    // Nothing: its button stays hidden.
    void share(platform::Button* sender);

    // ---- Cards ----
    void refreshTeamReadBookCell() override;

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

    // Light on a phone, where the head runs under the status bar.
    platform::Application::StatusBarStyle preferredStatusBarStyle() const override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    static inline const QColor kPageColor = QColor::fromRgbF(252 / 255.0, 252 / 255.0, 252 / 255.0);
    static inline const QColor kTableColor{242, 242, 242};
    static constexpr double kPhoneBarHeight = 64;
    static constexpr double kTabletBarHeight = 44;
    // On a phone the head runs up under the status bar.
    static constexpr double kPhoneTopInset = -20;

    void makeCards();

    QPointer<platform::TableView> tableView_;
    QPointer<TeamExperienceTopBar> topBarView_;
    QPointer<TeamExperienceHeadView> headView_;
    // The cards, kept for the page's life once made (the table parents them once shown).
    std::array<QPointer<TeamReadBookBaseCell>, kCardCount> cards_;
};
