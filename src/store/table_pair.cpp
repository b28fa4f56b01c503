#include "platform/files.h"
#include "store/open_table.h"
#include "store/record_table.h"
#include "store/table_file.h"

#include <QFileInfo>

namespace vt {

namespace {

std::function<bool(int)>& replaceStepHook() {
    static std::function<bool(int)> hook;
    return hook;
}

// False when the test hook stops the replacement after `step`.
bool carryOn(int step) {
    const auto& hook = replaceStepHook();
    return !hook || hook(step);
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Moves one file of the source pair over the target's, unless it has been moved already. The
// pair's files lie in one folder; the caller syncs it once both have moved.
bool moveIfPresent(const QString& from, const QString& to) {
    if (!fileExists(from))
        return true;
    // A journal left beside the target belongs to the old file and must never be played back
    // into the new one.
    return removeFile(store::journalOf(to)) && renameReplacing(from, to);
}

bool sameFolder(const QString& a, const QString& b) {
    return folderOf(a) == folderOf(b);
}

} // namespace

void TableEngine::setReplaceStepHook(std::function<bool(int step)> hook) {
    replaceStepHook() = std::move(hook);
}

bool TableEngine::removePair(const QString& kvrPath) {
    if (kvrPath.isEmpty() || store::pairOpenInProcess(kvrPath))
        return false;
    bool gone = true;
    for (const QString& file : store::pairFiles(kvrPath))
        gone = removeFile(file) && gone;
    return gone;
}

bool TableEngine::replacePair(const QString& targetKvr, const QString& sourceKvr) {
    if (targetKvr.isEmpty() || sourceKvr.isEmpty())
        return false;
    const QString target = store::absolutePath(targetKvr);
    const QString source = store::absolutePath(sourceKvr);
    if (target == source || !sameFolder(target, source) || store::pairOpenInProcess(target) ||
        store::pairOpenInProcess(source) || !exists(source))
        return false;
    // An earlier interrupted replacement is finished first, so that its intent is not lost.
    if (!finishPendingReplace(target))
        return false;

    const QString intent = store::intentOf(target);
    if (!writeFileAtomic(intent, source.toUtf8()) || !carryOn(1))
        return false;
    const QString targetEdt = store::companionOf(target);
    if (!removeFile(store::journalOf(target)) || !removeFile(store::journalOf(targetEdt)) ||
        !carryOn(2))
        return false;
    // Until the folder is synced either rename may be lost; the intent (durable) finishes them.
    if (!renameReplacing(source, target) || !carryOn(3))
        return false;
    if (!renameReplacing(store::companionOf(source), targetEdt) || !carryOn(4))
        return false;
    if (!syncFolder(folderOf(target)) || !carryOn(5))
        return false;
    return removeFile(intent) && carryOn(6);
}

bool TableEngine::replacementPending(const QString& targetKvr) {
    return !targetKvr.isEmpty() && fileExists(store::intentOf(store::absolutePath(targetKvr)));
}

bool TableEngine::finishPendingReplace(const QString& targetKvr) {
    if (targetKvr.isEmpty())
        return false;
    const QString target = store::absolutePath(targetKvr);
    const QString intent = store::intentOf(target);
    if (!fileExists(intent))
        return true;
    if (store::pairOpenInProcess(target))
        return false;
    const auto content = readWholeFile(intent);
    if (!content)
        return false;
    const QString source = QString::fromUtf8(*content);
    // The intent is written atomically, so it names the source whole; an empty one is no intent.
    if (!source.isEmpty() && store::absolutePath(source) != target) {
        if (!moveIfPresent(source, target) ||
            !moveIfPresent(store::companionOf(source), store::companionOf(target)) ||
            !syncFolder(folderOf(target)))
            return false;
    }
    return removeFile(intent) && syncFolder(folderOf(target));
}

} // namespace vt
