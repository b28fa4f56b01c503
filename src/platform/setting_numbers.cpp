/*
 * Turns settings text into an int by reading it as a double and clamping before the conversion.
 */
#include "platform/setting_numbers.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace vt {

int settingNumber(const QString& text, const NumberSetting& setting) {
    const NumberRange& range = setting.range;
    double value = textToNumber(text);
    // textToNumber gives 0 for a number too large, so an infinity stands in to reach the right
    // end: "1e999" in the range 0 to 32767 gives 32767.
    if (numberTextKind(text) == NumberText::TooLarge)
        value = text.trimmed().startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::infinity();
    if (std::isnan(value))
        return setting.defaultValue;
    // Held within the range as a double, so that only a value an int holds is converted.
    if (value <= double(range.min))
        return range.min;
    if (value >= double(range.max))
        return range.max;
    return int(std::trunc(value));
}

int iniReadNumber(const QString& file, const QString& section, const QString& key,
                  const NumberSetting& setting) {
    // The default passes through the same reading, so it is held within the range too.
    return settingNumber(iniRead(file, section, key, QString::number(setting.defaultValue)),
                         setting);
}

} // namespace vt
