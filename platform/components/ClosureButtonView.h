#pragma once
// What the closure dialogs (BlockAlertView, BlockActionSheet) have in common: a dimmed
// full-window view, the list of titled buttons with their closures, and the button views made
// from it when shown.

#include "platform/components/BlockAlertViewButtons.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

namespace platform {

class Button;

class ClosureButtonView : public View {
    Q_OBJECT

public:
    using Block = ClosureButtonList::Block;

    ~ClosureButtonView() override;

    // Each answers the new button's index.
    int addButtonWithTitle(const QString& title, Block block = {});
    // A button in red.
    int setDestructiveButtonWithTitle(const QString& title, Block block = {});
    // The one cancel button (a second call replaces its title and closure).
    int setCancelButtonWithTitle(const QString& title, Block block = {});

    int numberOfButtons() const { return buttonList_.count(); }
    QString buttonTitleAtIndex(int index) const { return buttonList_.titleAt(index); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return buttonList_.cancelIndex(); }
    // The button views in index order (once shown), for tests; null out of range.
    Button* buttonAtIndex(int index) const;
    bool isVisible() const { return visible_; }

protected:
    ClosureButtonView();

    ClosureButtonList buttonList_;
    bool visible_ = false;
    std::vector<QPointer<Button>> buttons_;
};

} // namespace platform
