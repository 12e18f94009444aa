#pragma once
// Splits one fuzz input into the values a target asks for: strings are read from the front,
// flags and numbers from the back, so a mutation of the one seldom shifts the other. A string
// ends at a backslash followed by any other byte (both are dropped) or where the input ends; two
// backslashes stand for one. Once the input is used up, flags read false and numbers their
// lowest value. The same rules hold in the libFuzzer build and in the replay program, so a
// corpus file means the same to both.

#include <QtCore/QByteArray>

#include <cstddef>
#include <cstdint>
#include <type_traits>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size) {}

    std::size_t remainingBytes() const { return size_; }

    bool consumeBool() { return (consumeBackByte() & 1) != 0; }

    // A number in [low, high], from as many bytes of the back as the range needs.
    template <typename Integer>
    Integer consumeIntegralInRange(Integer low, Integer high) {
        static_assert(std::is_integral_v<Integer>);
        using Wide = std::make_unsigned_t<Integer>;
        const Wide range = Wide(high) - Wide(low);
        Wide value = 0;
        for (Wide left = range; left != 0 && size_ > 0; left >>= 8) {
            value = Wide(value << 8 | consumeBackByte());
        }
        if (range != Wide(-1)) {
            value %= Wide(range + 1);
        }
        return Integer(Wide(low) + value);
    }

    // The bytes up to the next terminator, at most `maxLength` of them.
    QByteArray consumeString(qsizetype maxLength) {
        QByteArray text;
        while (size_ > 0 && text.size() < maxLength) {
            const char byte = char(data_[0]);
            ++data_;
            --size_;
            if (byte == '\\' && size_ > 0) {
                const char next = char(data_[0]);
                ++data_;
                --size_;
                if (next != '\\') {
                    break;
                }
            }
            text.append(byte);
        }
        return text;
    }

private:
    std::uint8_t consumeBackByte() {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return data_[size_];
    }

    const std::uint8_t* data_;
    std::size_t size_;
};
