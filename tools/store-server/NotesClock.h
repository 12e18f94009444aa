#pragma once
// The time of the notes area, in whole seconds: the platform clock, or a time a test fixed so
// that the server's change times of pushed notes are known in advance. Kept in the notes
// settings table; nothing outside this area reads it.

#include <QtCore/QtGlobal>

namespace storeserver {

class ApiRegistry;
class Store;

class NotesClock {
public:
    static void registerTables(ApiRegistry& registry);

    static qint64 nowSeconds(Store& store);
    // Fixes the area's time at `seconds`; 0 goes back to the platform clock. False when the
    // store fails.
    static bool fix(Store& store, qint64 seconds);
};

} // namespace storeserver
