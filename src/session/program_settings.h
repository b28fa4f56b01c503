#pragma once

#include "platform/setting_numbers.h"

#include <QString>

namespace vt {

struct Session;

// The settings of peizi.ini (kSettingsFile) of the program folder that are read as numbers, each
// with its default and range: the one place they are read and written.

// settingNumber of `key` in `section` of the program folder's peizi.ini.
int readSettingNumber(const QString& programFolder, const QString& section, const QString& key,
                      const NumberSetting& setting);
// Writes `value` as `key` of `section`; false when it could not be written.
bool writeSettingNumber(const QString& programFolder, const QString& section, const QString& key,
                        int value);

// The window colours ("ys1" background, "ys2" text) into the session.
void loadColours(Session& session);

// The reading volume check ("jc" of "[hlx]") into the session: off only when the value is the
// number 0; on when it is 1 or anything else, when it is missing and when peizi.ini cannot be
// read, so that a damaged file never silently drops the check.
void loadReadingVolumeCheck(Session& session);

struct WindowGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The login window's remembered place and size in peizi.ini of `programFolder`; defaults
// 100, 100, 454, 404.
WindowGeometry loginGeometry(const QString& programFolder);
// After a move: left and top.
void saveLoginPosition(const QString& programFolder, int left, int top);
// After a resize: width, height, then left and top.
void saveLoginGeometry(const QString& programFolder, const WindowGeometry& geometry);

// The main window's remembered left and top (0 when not saved); width and height are 0, the
// window sizes itself from the screen.
WindowGeometry mainWindowPosition(const QString& programFolder);
void saveMainWindowPosition(const QString& programFolder, int left, int top);

} // namespace vt
