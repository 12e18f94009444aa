/*
 * Maps a row number of the experience page to a newly allocated card, each built with the same
 * style and the reuse identifier passed in. The row numbers come from TeamExperienceVC, so the
 * mapping follows its constants and not the order of the cases.
 */
#include "src/enterprise/team/TeamExperienceCards.h"

#include "src/enterprise/team/TeamExperienceVC.h"
#include "src/enterprise/team/TeamLoveToReadCell.h"
#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookListCell.h"
#include "src/enterprise/team/TeamReadBookMovementsCell.h"
#include "src/enterprise/team/TeamReadBookSenseCell.h"
#include "src/enterprise/team/TeamReadBookWormCell.h"
#include "src/enterprise/team/TeamReadTimeCell.h"

TeamReadBookBaseCell* TeamExperienceCards::make(int row, const QString& reuseIdentifier) {
    constexpr auto style = TeamReadBookBaseCell::CellStyle::Subtitle;
    switch (row) {
    case TeamExperienceVC::kLoveToReadRow:
        return new TeamLoveToReadCell(style, reuseIdentifier);
    case TeamExperienceVC::kReadTimeRow:
        return new TeamReadTimeCell(style, reuseIdentifier);
    case TeamExperienceVC::kReadBookWormRow:
        return new TeamReadBookWormCell(style, reuseIdentifier);
    case TeamExperienceVC::kReadBookMovementsRow:
        return new TeamReadBookMovementsCell(style, reuseIdentifier);
    case TeamExperienceVC::kReadBookSenseRow:
        return new TeamReadBookSenseCell(style, reuseIdentifier);
    case TeamExperienceVC::kReadBookListRow:
        return new TeamReadBookListCell(style, reuseIdentifier);
    // A row without a case still gets a card, so the result is never a null pointer; a new kind of
    // row needs its own case above.
    default:
        return new TeamReadBookBaseCell(style, reuseIdentifier);
    }
}
