#pragma once
// The attribution cipher's tail handler: one stateless instance for the whole process.

#include "src/stats/attribution/ITsLocal.h"

class CTsLocalImp final : public ITsLocal {
public:
    // The shared handler, made on first use (safely against concurrent first calls).
    static ITsLocal& shared();

    void CryptTailBits(const std::uint8_t* key, int encrypt, std::uint32_t wholeLength,
                       std::uint32_t keyLength, std::uint8_t* buffer) override;
    void* firstField() const override { return first_; }
    void* secondField() const override { return second_; }
    void CryptTailBytes(const std::uint8_t* key, int encrypt, std::uint8_t* tail,
                        std::uint32_t tailLength) override;
    ~CTsLocalImp() override {}

    // The byte-stream transform of routine 0 (the tail's as well): byte i with T0[i mod 16]
    // and key byte i mod 8.
    static void streamTransform(const std::uint8_t* key, int encrypt, std::uint8_t* bytes,
                                std::uint32_t length);

private:
    void* first_ = nullptr;
    void* second_ = nullptr;
};
