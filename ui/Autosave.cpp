#include "ui/Autosave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <algorithm>

#include "files/MapFile.h"
#include "model/GameMap.h"
#include "model/Messages.h"
#include "ui/QVN2EditDoc.h"

namespace {

QString InfoOf(const QString& base) { return base + QStringLiteral(".ini"); }
QString CopyOf(const QString& base) { return base + QStringLiteral(".qv2"); }
QString LockOf(const QString& base) { return base + QStringLiteral(".lock"); }
QString BaseOf(const QString& info) { return info.left(info.size() - 4); }

// A copy of everything the map holds: writing renumbers objects, which the
// map being edited must not see.
std::unique_ptr<CGameMap> Clone(const CGameMap& m) {
    auto c = std::make_unique<CGameMap>(0, 0, m.left, m.bottom, m.maxCities, m.maxVillages,
                                        m.villPerCity, m.areaPerCity, m.areaPerVill);
    c->cells = m.cells;
    c->columns = m.columns;
    c->rows = m.rows;
    c->left = m.left;
    c->right = m.right;
    c->top = m.top;
    c->bottom = m.bottom;
    c->villages = m.villages;
    c->cities = m.cities;
    c->villageCount = m.villageCount;
    c->cityCount = m.cityCount;
    c->areaCountsValid = 0;
    c->name = m.name;
    c->hasName = m.hasName;
    c->selectedX = m.selectedX;
    c->selectedY = m.selectedY;
    c->passesUnchecked = m.passesUnchecked;
    return c;
}

// The core's messages stay quiet while a copy is written in the background.
class CQuietSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { last = text; }
    std::string last;
};

}  // namespace

CAutosave::CAutosave(CQVN2EditDoc* doc, const QString& dir, QObject* parent)
    : QObject(parent), document(doc), directory(dir) {
    QDir().mkpath(directory);
    session = QDir(directory).filePath(
        QStringLiteral("session-%1-%2")
            .arg(QCoreApplication::applicationPid())
            .arg(QDateTime::currentMSecsSinceEpoch()));
    lock = std::make_unique<QLockFile>(LockOf(session));
    // Only a dead owner makes a lock stale, however long an editor runs.
    lock->setStaleLockTime(0);
    lock->tryLock(0);
    SetInterval(static_cast<int>(kDefaultMinutes * 60000));
    connect(&timer, &QTimer::timeout, this, [this] { WriteNow(); });
    connect(document, &CQVN2EditDoc::modifiedChanged, this, &CAutosave::OnModifiedChanged);
    connect(document, &CQVN2EditDoc::historyChanged, this, [this] { dirty = true; });
    if (document->IsModified())
        OnModifiedChanged(true);
}

CAutosave::~CAutosave() = default;

void CAutosave::SetInterval(int milliseconds) {
    timer.setInterval(std::max(milliseconds, 50));
}

QString CAutosave::CopyPath() const { return CopyOf(session); }

bool CAutosave::HasCopy() const { return QFileInfo::exists(InfoOf(session)); }

void CAutosave::OnModifiedChanged(bool modified) {
    if (modified) {
        dirty = true;
        if (!timer.isActive())
            timer.start();
    } else {
        // Saved, or a new or opened map: the file holds the work now.
        timer.stop();
        Remove();
    }
}

bool CAutosave::WriteNow() {
    CGameMap* map = document->GetMap();
    if (!map || !document->IsModified())
        return false;
    if (!dirty && HasCopy())
        return true;
    // Not in the middle of a stroke or a computation: the next round.
    if (document->InStep() || document->IsBusy())
        return HasCopy();
    std::unique_ptr<CGameMap> copy = Clone(*map);
    CQuietSink quiet;
    IMessageSink* previous = SetMessageSink(&quiet);
    // Written as every save is: beside the target, renamed over it. After
    // the renumbering that writing does, the entries in use are the first
    // ones, so both ways of writing give the same file; the one that needs
    // no validity check (a quarter of a second on large maps) is used.
    const bool written = SaveToFile(*copy, CopyPath().toStdString(), 1) != 0;
    SetMessageSink(previous);
    if (!written)
        return HasCopy();
    {
        QSettings info(InfoOf(session), QSettings::IniFormat);
        info.setValue(QStringLiteral("MapPath"), document->GetPathName());
        info.setValue(QStringLiteral("Title"), document->GetTitle());
        info.setValue(QStringLiteral("Written"), QDateTime::currentDateTimeUtc());
        info.sync();
        if (info.status() != QSettings::NoError)
            return false;
    }
    dirty = false;
    if (!adopted.isEmpty()) {
        Discard(adopted);
        adopted.clear();
    }
    return true;
}

void CAutosave::Remove() {
    QFile::remove(InfoOf(session));
    QFile::remove(CopyOf(session));
    if (!adopted.isEmpty()) {
        Discard(adopted);
        adopted.clear();
    }
}

void CAutosave::Discard(const QString& infoPath) {
    const QString base = BaseOf(infoPath);
    QFile::remove(infoPath);
    QFile::remove(CopyOf(base));
    QFile::remove(LockOf(base));
}

QList<CAutosave::LeftBehind> CAutosave::Find(const QString& dir) {
    QList<LeftBehind> found;
    const QDir folder(dir);
    // A copy whose editor ended before describing it cannot be offered.
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("session-*.qv2")}, QDir::Files)) {
        const QString base = entry.absoluteFilePath().chopped(4);
        if (QFileInfo::exists(InfoOf(base)))
            continue;
        QLockFile owner(LockOf(base));
        owner.setStaleLockTime(0);
        if (owner.tryLock(0)) {
            owner.unlock();
            QFile::remove(entry.absoluteFilePath());
        }
    }
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("session-*.ini")}, QDir::Files)) {
        const QString base = BaseOf(entry.absoluteFilePath());
        QLockFile owner(LockOf(base));
        owner.setStaleLockTime(0);
        // An editor that still runs keeps its lock.
        if (!owner.tryLock(0))
            continue;
        owner.unlock();
        if (!QFileInfo::exists(CopyOf(base)))
            continue;
        QSettings info(entry.absoluteFilePath(), QSettings::IniFormat);
        LeftBehind copy;
        copy.info = entry.absoluteFilePath();
        copy.copy = CopyOf(base);
        copy.mapPath = info.value(QStringLiteral("MapPath")).toString();
        copy.title = info.value(QStringLiteral("Title")).toString();
        copy.written = info.value(QStringLiteral("Written")).toDateTime();
        if (!copy.written.isValid())
            copy.written = QFileInfo(copy.copy).lastModified();
        found.append(copy);
    }
    std::sort(found.begin(), found.end(),
              [](const LeftBehind& a, const LeftBehind& b) { return a.written > b.written; });
    return found;
}
