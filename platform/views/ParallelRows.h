#pragma once
// Work over the rows of a picture spread across threads: the rows are cut into bands that the
// calling thread and the workers of the high-priority global queue take one at a time until
// none is left. The calling thread takes bands too, so it never waits for a worker that has
// not started (a busy queue only means it draws more bands itself).

#include <functional>

namespace platform {

class ParallelRows {
public:
    // Calls draw(first, last) once for each band of about `bandRows` rows covering rows
    // 0..rows-1, from any thread, bands at the same time; returns once every band is drawn.
    // `draw` must only touch its own rows of what it shares with other bands.
    static void forEachBand(int rows, int bandRows, const std::function<void(int, int)>& draw);
};

} // namespace platform
