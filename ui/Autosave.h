// Recovery copies: while the map is modified, a copy of it is written every
// few minutes into the user's application-data folder, never over the
// user's own file. Each running editor holds a lock beside its copy; a copy
// whose lock is free was left by an editor that ended without closing.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class CQVN2EditDoc;
class QLockFile;

class CAutosave : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultMinutes = 2;

    CAutosave(CQVN2EditDoc* document, const QString& directory, QObject* parent = nullptr);
    ~CAutosave() override;

    void SetInterval(int milliseconds);
    int Interval() const { return timer.interval(); }

    // Writes the copy now when the map changed since the last one. True
    // when a copy is there.
    bool WriteNow();
    // Removes this editor's copy (saved or cleanly closed), and the copy it
    // was restored from.
    void Remove();
    QString CopyPath() const;
    bool HasCopy() const;

    // A copy restored at start-up stays until this editor has its own.
    void Adopt(const QString& infoPath) { adopted = infoPath; }

    struct LeftBehind {
        QString info;     // the copy's description; the copy sits beside it
        QString copy;
        QString mapPath;  // the map's own file, empty when never saved
        QString title;
        QDateTime written;
    };
    // Copies of editors that are no longer running, newest first.
    static QList<LeftBehind> Find(const QString& directory);
    // Removes a left-behind copy and its description.
    static void Discard(const QString& infoPath);

private:
    void OnModifiedChanged(bool modified);

    CQVN2EditDoc* document;
    QString directory;
    QString session;
    std::unique_ptr<QLockFile> lock;
    QTimer timer;
    bool dirty = false;
    QString adopted;
};
