/*
 * Supplies the do-nothing defaults that cards override, and the guarded route back to the owner:
 * setDelegate records whether the delegate is a QObject, and delegate() and refreshDelegate() rely
 * on that record.
 */
#include "src/enterprise/team/TeamReadBookBaseCell.h"

#include "src/enterprise/team/TeamReadBookBaseCellDelegate.h"
#include "src/ui/ListCellStyle.h"

TeamReadBookBaseCell::TeamReadBookBaseCell(CellStyle style, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(style, reuseIdentifier) {}

TeamReadBookBaseCell::~TeamReadBookBaseCell() = default;

void TeamReadBookBaseCell::reLoadData() {}

void TeamReadBookBaseCell::resetData(const QVariantMap&) {}

double TeamReadBookBaseCell::getHeight() const {
    return ListCellStyle::isPad() ? kTabletHeight : kPhoneHeight;
}

void TeamReadBookBaseCell::needHiddenSubViews(bool) {}

TeamReadBookBaseCellDelegate* TeamReadBookBaseCell::delegate() const {
    // A set flag with a null QPointer means the QObject was destroyed, so delegate_ dangles and
    // must not be returned.
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void TeamReadBookBaseCell::setDelegate(TeamReadBookBaseCellDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void TeamReadBookBaseCell::refreshDelegate() const {
    if (TeamReadBookBaseCellDelegate* owner = delegate()) {
        owner->refreshTeamReadBookCell();
    }
}
