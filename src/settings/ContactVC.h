#pragma once
// The contact list: the service hotline (a tap asks the system to call it), the service's
// microblog account and its QQ user groups, one card of three rows. The values come from the
// package's setup (ServiceSetup). A tapped row is deselected; only the hotline does more, and
// where the device cannot call (a desktop), asking to open "tel:" simply does nothing. Main
// thread.

#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class ContactVC : public platform::ViewController,
                  public platform::TableViewDataSource,
                  public platform::TableViewDelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "联系我们";
    static constexpr char kCellIdentifier[] = "contactCell";
    static constexpr char kHotlineTitle[] = "客服电话";
    static constexpr char kMicroblogTitle[] = "新浪微博";
    static constexpr char kQQGroupsTitle[] = "QQ群号";
    static constexpr char kQQGroupSeparator[] = " / ";
    static constexpr char kTelFormat[] = "tel:%1";
    static constexpr char kPageName[] = "设置_联系我们_iOS";

    enum Row { HotlineRow = 0, MicroblogRow = 1, QQGroupsRow = 2 };

    static constexpr qreal kPhoneTopInset = 32;
    static constexpr qreal kPadTopInset = 48;
    static constexpr qreal kBottomInset = 48;
    static constexpr qreal kPhoneRowHeight = 44;
    static constexpr qreal kPadRowHeight = 48;
    static constexpr int kPageGrey = 242;

    // Hides the bottom bar when pushed.
    explicit ContactVC(QObject* parent = nullptr);
    ~ContactVC() override;

    // The screen the settings list's contact row opens.
    static std::unique_ptr<platform::ViewController> make();

    platform::TableView* tableView() const { return tableView_; }

    // Asks the system to open "tel:<number>".
    void makeACall(const QString& number);

    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QPointer<platform::TableView> tableView_;
};
