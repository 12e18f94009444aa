#pragma once
// The small menu of the community tab's compose button: "写书评" and "随便说说" over a dimmed
// area. It only reports the choice: the option's title, or a null text for a tap on the dimmed
// area; opening the composer, showing and closing the menu are the tab's. On a tablet the tab
// shows it in a popover as tall as popoverHeight(); on a phone it lays the view over the screen
// below the navigation bar. Main thread.

#include "platform/views/TableViewDataSource.h"
#include "platform/views/TableViewDelegate.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>

namespace platform {
class Button;
class TableView;
} // namespace platform

class TimelineMenuVC : public platform::ViewController,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate {
    Q_OBJECT
    // Read by the tab before it shows the menu in a popover.
    Q_PROPERTY(qreal popoverHeight READ popoverHeight)

public:
    static constexpr char kCellIdentifier[] = "optReuseIdentifier";
    static constexpr qreal kViewTop = 64;
    static constexpr qreal kPadWidth = 280;
    static constexpr qreal kRowHeightPhone = 44;
    static constexpr qreal kRowHeightPad = 48;

    // The chosen option's title, or a null text for a tap on the dimmed area.
    using SelectionHandler = std::function<void(const QString& option)>;

    explicit TimelineMenuVC(QObject* parent = nullptr);
    ~TimelineMenuVC() override;

    const SelectionHandler& selectionHandler() const { return selectionHandler_; }
    void setSelectionHandler(SelectionHandler handler) { selectionHandler_ = std::move(handler); }
    const QStringList& optionsArray() const { return optionsArray_; }
    platform::TableView* tableView();
    platform::Button* dimButton();

    // The options' count times the row height: 88 on a phone, 96 on a tablet.
    qreal popoverHeight();

    // The dimmed area's action.
    void OnTabTableViewBlank();

    // ---- The table ----
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void report(const QString& option) const;

    SelectionHandler selectionHandler_;
    QStringList optionsArray_;
    QPointer<platform::TableView> tableView_;
    QPointer<platform::Button> dimButton_;
};
