#pragma once
// A tablet tab split in two: the tab's list screen (in its own navigation controller) in a
// menu column on the left, and a detail column on the right in which the menu shows the page a
// row opens, inside a portrait navigation controller. A page of the kind already shown is kept
// (with its navigation stack) unless the caller insists. Pages that cover the whole tab still
// slide in as panels over this container. Main thread only.

#include "src/app/QVSplitViewControllerDelegate.h"

#include "platform/views/NavigationController.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class QVSplitViewController : public platform::ViewController,
                              public QVSplitViewControllerDelegate {
    Q_OBJECT

public:
    // The menu column is two fifths of the screen beside the tab column.
    static constexpr qreal kMenuShare = 2.0 / 5.0;
    static constexpr qreal kDividerWidth = 1;
    static constexpr int kColumnGrey = 252;
    static constexpr qreal kDividerGrey = 0.749;
    // HUDs stand over the detail column: offsets from the screen's centre, in parts of the
    // detail column's width and height.
    static constexpr qreal kHudOffsetX = 0.41;
    static constexpr qreal kHudOffsetY = -0.05;
    // The value of mustChangeVC that rebuilds a page of the kind already shown.
    static constexpr char kMustChange[] = "YES";

    // `menu` becomes this container's child when the view loads; `title` is not used. The
    // menu column's width is fixed here from the main screen's width.
    QVSplitViewController(platform::NavigationController* menu, const QString& title,
                          QObject* parent = nullptr);
    ~QVSplitViewController() override;

    // Shows `controller` in the detail column (see the class comment); null empties it.
    void changeDetailVCWithSubVC(std::unique_ptr<platform::ViewController> controller,
                                 const QString& mustChangeVC) override;

    platform::View* menuView() const { return menuView_; }
    platform::View* detailView() const { return detailView_; }
    platform::View* verticalLine() const { return verticalLine_; }
    platform::NavigationController* menuViewController() const { return menuViewController_; }
    // The class of the page last shown in the detail column; null when none.
    QString detailVCClassString() const { return detailVCClassString_; }
    void setDetailVCClassString(const QString& name) { detailVCClassString_ = name; }
    qreal menuWidthLandscape() const { return menuWidthLandscape_; }
    void setMenuWidthLandscape(qreal width) { menuWidthLandscape_ = width; }

    unsigned supportedInterfaceOrientations() const override { return MaskPortrait; }

    // The name a page's kind is known by.
    static QString classNameOf(const platform::ViewController& controller);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

private:
    // The previous detail navigation controller leaves the container.
    void dropDetailController();

    QPointer<platform::View> menuView_;
    QPointer<platform::View> detailView_;
    QPointer<platform::View> verticalLine_;
    QPointer<platform::NavigationController> menuViewController_;
    QString detailVCClassString_;
    qreal menuWidthLandscape_ = 0;
};
