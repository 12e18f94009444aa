#include "src/enterprise/team/TeamExperienceCards.h"

#include "src/enterprise/team/TeamExperienceVC.h"
#include "src/enterprise/team/TeamReadBookBaseCell.h"
#include "src/enterprise/team/TeamReadBookMovementsCell.h"
#include "src/enterprise/team/TeamReadTimeCell.h"

TeamReadBookBaseCell* TeamExperienceCards::make(int row, const QString& reuseIdentifier) {
    constexpr auto style = TeamReadBookBaseCell::CellStyle::Subtitle;
    switch (row) {
    case TeamExperienceVC::kReadTimeRow:
        return new TeamReadTimeCell(style, reuseIdentifier);
    case TeamExperienceVC::kReadBookMovementsRow:
        return new TeamReadBookMovementsCell(style, reuseIdentifier);
    default:
        return new TeamReadBookBaseCell(style, reuseIdentifier);
    }
}
