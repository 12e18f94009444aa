#pragma once
// The table of plain functions through which the UI kit reaches app services without
// depending on app classes: paths, dates, validation, ids, versions, device and network facts,
// colours, themed images and a plain alert. Slots keep their numbers; slots without a service
// hold placeholders. The kit reads slots 6, 37 and 64.

#include "platform/views/Image.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <optional>

struct UtilFunctionTable {
    using PathOfResource = QString (*)(const QString& name, const QString& extension);
    using Text = QString (*)();
    using TextToText = QString (*)(const QString&);
    using ObjectTest = bool (*)(const QVariant&);
    using Integer = qint64 (*)();
    using Flag = bool (*)();
    using Dictionary = QVariantMap (*)();
    using FirstOfType = QVariant (*)(QMetaType type, const QVariantList& collection);
    using SecondsToText = QString (*)(double secondsSinceReferenceDate);
    using Angle = double (*)(double);
    using TextAction = void (*)(const QString&);
    using ObjectAction = void (*)(const QVariant&);
    using Zero = qintptr (*)();
    using Nothing = void (*)();
    using HexColor = std::optional<QColor> (*)(const QString&);
    using List = QVariantList (*)();
    using ThemedImage = platform::Image (*)(const QString& name);

    PathOfResource slot0; // Documents file of that name, else the package resource
    PathOfResource slot1; // the package resource
    Text slot2;           // now as "yyyy-MM-dd HH:mm"
    Text slot3;           // now as "yyyyMMddHHmmss"
    TextToText slot4;     // spaces and tabs trimmed at both ends
    ObjectTest slot5;     // a text, a dictionary or a list
    ObjectTest slot6;     // utilIsValidString
    ObjectTest slot7;     // validateArray
    ObjectTest slot8;     // validateDictionary
    Text slot9;           // a new UUID text
    Text slot10;          // the device-identifier helper's value
    Text slot11;          // machineName
    Text slot12;          // the app's short version
    Text slot13;          // the system version
    Integer slot14;       // the system version as a float, times 100
    TextAction slot15;    // digest of a text, answering nothing
    ObjectAction slot16;  // digest of an object's text, answering nothing
    Text slot17;          // resolution
    Integer slot18;       // device types 1 to 3, else 0
    Text slot19;          // "null"
    Text slot20;          // "null"
    Integer slot21;       // machineType
    Text slot22;          // "wifi" or "3g"
    Flag slot23;          // IsEnableNetwork
    Dictionary slot24;    // specialParams
    FirstOfType slot25;   // first element of a type
    Flag slot26;          // screen scale above 1
    SecondsToText slot27; // "HH:mm:ss"
    SecondsToText slot28; // "dd"
    Flag slot29;          // true
    Angle slot30;         // degrees to radians
    Angle slot31;         // radians to degrees
    TextAction slot32;    // plain alert
    ObjectTest slot33;    // non-zero "code"
    ObjectTest slot34;    // non-zero "code"
    Zero slot35;
    Zero slot36;
    HexColor slot37; // utilColorWithHexString
    Zero slot38;
    Zero slot39;
    Zero slot40;
    Zero slot41;
    Zero slot42;
    Zero slot43;
    Zero slot44;
    Zero slot45;
    Zero slot46;
    Zero slot47;
    Zero slot48;
    Zero slot49;
    Zero slot50;
    Zero slot51;
    Zero slot52;
    Zero slot53;
    Zero slot54;
    Nothing slot55;
    Nothing slot56;
    Zero slot57;
    Zero slot58;
    Zero slot59;
    Nothing slot60;
    List slot61;        // IP
    Text slot62;        // physical memory "NMB"
    TextToText slot63;  // URL of a bundle inside the package
    ThemedImage slot64; // utilThemedImageNamed
};

// The table, filled once on first use and never changed afterwards.
const UtilFunctionTable& utilFunctionTable();

// Slot 6: validateString.
bool utilIsValidString(const QVariant& object);
// Slot 37: "#" trimmed from both ends, then 3 or 6 hex digits as an opaque colour; nothing
// for any other text.
std::optional<QColor> utilColorWithHexString(const QString& text);
// Slot 64: in the enterprise edition, first the image of the name without its extension and
// "@2x", followed by "_tob"; else (and when that one is missing) the image of the name.
platform::Image utilThemedImageNamed(const QString& name);
