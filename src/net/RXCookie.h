#pragma once
// Cookies of the community server in the shared cookie store.

class RXCookie {
public:
    // Deletes every cookie the shared store holds for the community server's base address.
    static void clearZOzuruCookie();
};
