#pragma once

#include "platform/dialogs.h"
#include "session/window_mode.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vt {

struct Session;

// What the login window shows: the window applies it to its labels and boxes.
struct LoginForm {
    QString prompt; // the prompt label
    QString hint;   // the hint label
    bool oldBoxVisible = false;
    bool confirmVisible = false;
    bool passwordMasked = true;
    bool okLabelVisible = true; // shown again by the window when the password box changes
    bool colourPickerVisible = false;
    bool clearPassword = false; // empty the password box
    bool focusOldBox = false;
    std::optional<QString> passwordTooltip; // tooltip of the password box; nullopt = remove it
};

// The form the login window starts with (window mode 0).
LoginForm initialLoginForm();

// The entry form of a value setting: 789 unit name, 1430 deadline day, 1677 gas loss, 1641
// reminder amount. Sets the window mode and shows the current value of the open users table
// (not set when there is none). 1430 first informs about the late fee. Any other mode changes
// nothing and gives the initial form.
LoginForm valueSettingForm(Session& session, WindowMode mode, Dialogs& dialogs);

// The entry form of a password change: 987 administrator, 988 operator one, 989 operator two.
// Sets the window mode. Any other mode changes nothing and gives the initial form.
LoginForm passwordChangeForm(Session& session, WindowMode mode);

// The colour commands: selection 1 = background colour, 2 = text colour.
inline constexpr int kBackgroundColourSelection = 1;
inline constexpr int kTextColourSelection = 2;

// The colour the picker starts with: peizi.ini "ys1"/"ys1" (default 0) for the background,
// "ys2"/"ys2" (default 15527148) for the text.
int colourPickerPreset(const Session& session, int selection);

// A colour chosen in the picker: −1 (no colour) does nothing; otherwise selection 1 sets the
// background colour and "ys1"/"ys1", any other selection the text colour and "ys2"/"ys2"
// (decimal texts).
void colourChosen(Session& session, int selection, int colour);

} // namespace vt
