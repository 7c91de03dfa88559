/*
 * Keeps an ordered list of file paths in memory and mirrors it to numbered keys in a settings
 * group. Construction loads the list, and each change made through Add or Remove writes the whole
 * list back. The settings object is deleted at the end only if it was created here.
 */
#include "ui/framework/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kGroup = QStringLiteral("Recent File List");

QString Key(int i) { return QStringLiteral("File%1").arg(i + 1); }

// Two names of one file compare equal after making them absolute and clean.
QString Normal(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
}  // namespace

CRecentFileList::CRecentFileList(QSettings* settings)
    : settings_(settings), ownsSettings_(settings == nullptr) {
    if (!settings_)
        settings_ = new QSettings(QString::fromLatin1(kSettingsName),
                                  QString::fromLatin1(kSettingsName));
    Load();
}

CRecentFileList::~CRecentFileList() {
    if (ownsSettings_) delete settings_;
}

void CRecentFileList::Load() {
    entries_.clear();
    settings_->beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        const QString p = settings_->value(Key(i)).toString();
        // Empty or absent slots are skipped, so later entries move up and positions can differ
        // from the key numbers.
        if (!p.isEmpty()) entries_.append(p);
    }
    settings_->endGroup();
}

void CRecentFileList::Save() const {
    settings_->beginGroup(kGroup);
    for (int i = 0; i < kSize; ++i) {
        // Slots past the end are removed, or Load would bring dropped entries back: with three
        // entries, File4 and File5 go.
        if (i < entries_.size())
            settings_->setValue(Key(i), entries_[i]);
        else
            settings_->remove(Key(i));
    }
    settings_->endGroup();
    settings_->sync();
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) return;
    const QString full = Normal(path);
    // With A B C D E stored, adding C gives C A B D E, while adding F gives F A B C D.
    for (int i = 0; i < entries_.size(); ++i) {
        if (Normal(entries_[i]) == full) {
            entries_.removeAt(i);
            break;
        }
    }
    entries_.prepend(full);
    while (entries_.size() > kSize) entries_.removeLast();
    Save();
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= entries_.size()) return;
    entries_.removeAt(index);
    Save();
}

QString CRecentFileList::Entry(int index) const {
    return index >= 0 && index < entries_.size() ? entries_[index] : QString();
}
