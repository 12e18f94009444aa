#pragma once
// What a card of the team reading-experience page asks of the page that holds it.

class TeamReadBookBaseCellDelegate {
public:
    virtual ~TeamReadBookBaseCellDelegate() = default;

    // The card's content or height changed: the owner reloads its whole table, which asks
    // every card for getHeight again (and sends no reLoadData).
    virtual void refreshTeamReadBookCell() = 0;
};
