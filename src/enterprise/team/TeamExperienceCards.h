#pragma once
// Makes the card of each row of the team reading-experience page, in the subtitle style under
// the row's reuse identifier. The caller owns the card until a table takes it.

#include <QtCore/QString>

class TeamReadBookBaseCell;

class TeamExperienceCards {
public:
    // The card of `row` (0 to 5, as TeamExperienceVC numbers them); a plain base card for any
    // other row.
    static TeamReadBookBaseCell* make(int row, const QString& reuseIdentifier);
};
