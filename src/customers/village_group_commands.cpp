/*
 * Looks up, adds and removes village groups, which are kept as sections of one INI file. Adding
 * writes the name twice, as the section name and as the value under the group key. Removal
 * compares the stored value, so a section is found even when its own name differs from the village
 * name.
 */
#include "customers/customer_input.h"
#include "customers/customer_records.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "session/village_groups.h"

namespace vt {

namespace {

const QString kVillagePromptTitle = QStringLiteral("请输入村组名");
const QString kVillagePrompt =
    QStringLiteral("村组用来把用户按所在村组归类，主界面的用户树按村组列出用户。\n"
                   "添加用户时，用户地址中必须含有某个已设置的村组名。\n"
                   "例如：村组名“东风村三组”，用户地址“东风村三组12号”。");
const QString kVillageNameRefused =
    QStringLiteral("村组名不能含有换行、方括号[ ]或无法保存的字符,请重新设置");

// A name the INI file can hold as a section name and as a value, unchanged.
bool storableVillageName(const QString& name) {
    // A line break would end the INI line early, and brackets delimit section names.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == u'[' || c == u']')
            return false;
    }
    return gbkCanHold(name);
}

} // namespace

bool findVillageGroup(const QString& programFolder, const QString& address) {
    for (const QString& name : villageGroupNames(programFolder)) {
        if (address.contains(name))
            return true;
    }
    return false;
}

std::optional<QString> addVillageGroup(Session& session, Dialogs& dialogs) {
    const auto typed = dialogs.inputText(kVillagePrompt, kVillagePromptTitle, QString());
    if (!typed)
        return std::nullopt;
    // Blanks around a name are not kept by the INI file; they are no part of the name.
    const QString name = typed->trimmed();
    // A cancelled prompt and a blank name both end without a message; a name that cannot be stored
    // brings a warning.
    if (name.isEmpty())
        return std::nullopt;
    if (!storableVillageName(name)) {
        dialogs.warn(kVillageNameRefused);
        return std::nullopt;
    }
    if (!iniWrite(session.file(kVillageGroupFile), name, kVillageGroupKey, name))
        return std::nullopt;
    dialogs.inform(QStringLiteral("您输入的") + name + QStringLiteral("村组名已录入"));
    return name;
}

bool removeVillageGroup(Session& session, const QString& villageName) {
    if (villageName.isEmpty())
        return false;
    const QString file = session.file(kVillageGroupFile);
    bool removed = false;
    // Sections that share the name are all deleted, and one successful deletion is enough for
    // true.
    for (const auto& [section, name] : iniSectionValues(file, kVillageGroupKey, QString())) {
        if (name == villageName && iniDeleteSection(file, section))
            removed = true;
    }
    return removed;
}

} // namespace vt
