#pragma once
// A closure slot on any table row, run by a static table when the row is selected. The
// closure is kept with the row and goes with it.

#include <functional>

namespace platform {
class TableViewCell;
}

std::function<void()> al_selectedBlock(const platform::TableViewCell& cell);
void setAl_selectedBlock(platform::TableViewCell& cell, std::function<void()> block);
