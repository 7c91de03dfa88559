// The recent-file list: the last five files opened or saved, newest first,
// kept in the settings of "Quivarne Map Editor".
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

inline constexpr const char* kSettingsName = "Quivarne Map Editor";

class CRecentFileList {
public:
    static constexpr int kSize = 5;

    // Uses the given settings (not owned), or when null the editor's own.
    explicit CRecentFileList(QSettings* settings = nullptr);
    ~CRecentFileList();
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;

    void Load();
    void Save() const;

    // Puts path first; an entry for the same file moves up, the oldest
    // falls off a full list. Saved at once.
    void Add(const QString& path);
    // Removes entry index (0 = newest); out of range does nothing.
    void Remove(int index);

    int Count() const { return static_cast<int>(entries_.size()); }
    QString Entry(int index) const;
    const QStringList& Entries() const { return entries_; }

private:
    QSettings* settings_;
    bool ownsSettings_;
    QStringList entries_;
};
