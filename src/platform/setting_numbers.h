#pragma once

#include <QString>

namespace vt {

// The values a whole number kept in a settings file may take.
struct NumberRange {
    int min;
    int max;
};

// Colours: blue × 65536 + green × 256 + red.
inline constexpr NumberRange kColourRange{0, 0xFFFFFF};
// A window's left and top, and its width and height, in pixels.
inline constexpr NumberRange kWindowPlaceRange{-32768, 32767};
inline constexpr NumberRange kWindowSizeRange{0, 32767};

// A number setting: the value it has when the file does not set it, and its range.
struct NumberSetting {
    int defaultValue;
    NumberRange range;
};

// The number a text of a settings file gives: read as textToNumber reads it (an empty or
// non-numeric text is 0), its whole part, held within the setting's range; a number too large
// for a double is held at the end of its sign. The one way numbers come out of settings files,
// so that no out-of-range value is ever converted to an int.
int settingNumber(const QString& text, const NumberSetting& setting);

// settingNumber of the value of `key` in `section` of the INI `file`; the setting's default when
// the file, the section or the key is missing.
int iniReadNumber(const QString& file, const QString& section, const QString& key,
                  const NumberSetting& setting);

} // namespace vt
