#pragma once
// The base of every card of the team reading-experience page. The page makes each card once,
// gives it the page as delegate, sends it reLoadData once and asks getHeight for the row's
// height; a card whose content (and so height) changed calls refreshTeamReadBookCell on its
// delegate. A card that overrides nothing is an empty row of 44 points (48 on a tablet).
// Main thread only.

#include "src/ui/CustomSeperatorLineCell.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

class TeamReadBookBaseCellDelegate;

class TeamReadBookBaseCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr double kPhoneHeight = 44;
    static constexpr double kTabletHeight = 48;

    explicit TeamReadBookBaseCell(CellStyle style = CellStyle::Subtitle,
                                  const QString& reuseIdentifier = QString());
    ~TeamReadBookBaseCell() override;

    // Loads (or builds) the card's data and shows it. Nothing here.
    virtual void reLoadData();
    // Shows a data dictionary of the card's own shape. Nothing here.
    virtual void resetData(const QVariantMap& data);
    // The row height the card wants: 44 on a phone, 48 on a tablet here.
    virtual double getHeight() const;
    // True hides the views that have nothing to show while the card has no data, false shows
    // them again. Nothing here.
    virtual void needHiddenSubViews(bool hidden);

    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    TeamReadBookBaseCellDelegate* delegate() const;
    void setDelegate(TeamReadBookBaseCellDelegate* delegate);

protected:
    // Asks the delegate, when there is one, to lay the table out again.
    void refreshDelegate() const;

private:
    TeamReadBookBaseCellDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
};
