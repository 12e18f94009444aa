#include "src/enterprise/team/TeamExperienceCards.h"

#include "src/enterprise/team/TeamExperienceVC.h"
#include "src/enterprise/team/TeamReadBookBaseCell.h"

TeamReadBookBaseCell* TeamExperienceCards::make(int row, const QString& reuseIdentifier) {
    constexpr auto style = TeamReadBookBaseCell::CellStyle::Subtitle;
    switch (row) {
    default:
        return new TeamReadBookBaseCell(style, reuseIdentifier);
    }
}
