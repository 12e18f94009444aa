#pragma once
// Puts the downloads in their places in the app: the bookkeeping the database resets other
// accounts' copies with, the reader's font downloads and the PDF reader's font package panel.
// Called once at start, after the account has installed itself.

namespace Downloads {
void installIntoApp();
}
