#pragma once
// A description of a font face by attributes (family, PostScript name, size, symbolic traits,
// OpenType features), used to ask for fonts and to describe installed or registered faces.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace platform {

// Symbolic trait bits of a face. The top four bits hold the style class (FontClass).
namespace FontTrait {
inline constexpr std::uint32_t Italic = 0x1;
inline constexpr std::uint32_t Bold = 0x2;
inline constexpr std::uint32_t Expanded = 0x20;
inline constexpr std::uint32_t Condensed = 0x40;
inline constexpr std::uint32_t Monospace = 0x400;
inline constexpr std::uint32_t Vertical = 0x800;
inline constexpr std::uint32_t UIOptimized = 0x1000;
inline constexpr std::uint32_t ClassMask = 0xF0000000u;
inline constexpr int ClassShift = 28;
} // namespace FontTrait

// Style classes (the IBM family class of the face's OS/2 table), kept in the trait's top bits.
enum class FontClass : std::uint32_t {
    Unknown = 0,
    OldStyleSerifs = 1,
    TransitionalSerifs = 2,
    ModernSerifs = 3,
    ClarendonSerifs = 4,
    SlabSerifs = 5,
    FreeformSerifs = 7,
    SansSerif = 8,
    Ornamentals = 9,
    Scripts = 10,
    Symbolic = 12,
};

class FontDescriptor {
public:
    // Attributes a match must honour exactly (see FontMatcher::matchingDescriptor).
    enum Attribute : unsigned {
        NoAttributes = 0,
        Traits = 0x1,   // every trait bit asked for (bold, italic, monospace, width, class)
        Features = 0x2, // every OpenType feature asked for is offered by the face
    };

    FontDescriptor() = default;
    static FontDescriptor withFamily(const QString& family, double pointSize = 0,
                                     std::uint32_t symbolicTraits = 0);
    static FontDescriptor withName(const QString& postScriptName, double pointSize = 0);

    // Asked-for attributes; absent ones do not take part in matching.
    const std::optional<QString>& familyName() const { return family_; }
    void setFamilyName(std::optional<QString> family) { family_ = std::move(family); }
    const std::optional<QString>& postScriptName() const { return name_; }
    void setPostScriptName(std::optional<QString> name) { name_ = std::move(name); }
    // 0 when no size was given.
    double pointSize() const { return pointSize_; }
    void setPointSize(double size) { pointSize_ = size; }
    const std::optional<std::uint32_t>& symbolicTraits() const { return traits_; }
    void setSymbolicTraits(std::optional<std::uint32_t> traits) { traits_ = traits; }
    // OpenType feature tags to switch on ("smcp" for small capitals).
    const QList<QByteArray>& features() const { return features_; }
    void setFeatures(QList<QByteArray> tags) { features_ = std::move(tags); }

    // Set on descriptors of real faces (installed, registered, matched or taken from a font).
    const QString& styleName() const { return style_; }
    const QString& fullName() const { return fullName_; }
    const QString& filePath() const { return filePath_; } // empty for faces made from data
    int faceIndex() const { return faceIndex_; }
    // OS/2 weight class (100..900, 400 regular, 700 bold); 0 when unknown.
    int weight() const { return weight_; }
    // Normalised slant: 0 upright, 1 for a 30-degree right lean; from the face's italic angle.
    double slant() const { return slant_; }
    // True for descriptors of real faces.
    bool isConcrete() const { return concrete_; }
    // FontFace::id() of the face described; 0 when not concrete.
    std::uint64_t faceId() const { return faceId_; }

    bool operator==(const FontDescriptor& other) const = default;
    QString description() const;

    // Filled in by the font code when it describes a real face.
    struct FaceDetails {
        QString family;
        QString postScriptName;
        QString style;
        QString fullName;
        QString filePath;
        int faceIndex = 0;
        int weight = 0;
        double slant = 0;
        std::uint32_t symbolicTraits = 0;
        std::uint64_t faceId = 0;
    };
    static FontDescriptor forFace(const FaceDetails& details, double pointSize = 0);

private:
    std::optional<QString> family_;
    std::optional<QString> name_;
    double pointSize_ = 0;
    std::optional<std::uint32_t> traits_;
    QList<QByteArray> features_;
    QString style_;
    QString fullName_;
    QString filePath_;
    int faceIndex_ = 0;
    int weight_ = 0;
    double slant_ = 0;
    bool concrete_ = false;
    std::uint64_t faceId_ = 0;
};

} // namespace platform
