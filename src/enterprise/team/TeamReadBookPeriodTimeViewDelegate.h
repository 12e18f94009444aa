#pragma once
// What the reading period selector tells the one that shows it.

#include <QtCore/QtGlobal>

class TeamReadBookPeriodTimeViewDelegate {
public:
    virtual ~TeamReadBookPeriodTimeViewDelegate() = default;

    // The user tapped the slot of that index.
    virtual void tapTimeIndex(qint64 index) = 0;
};
