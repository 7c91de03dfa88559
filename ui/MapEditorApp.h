// The application object: lives for the whole run, owns the document and
// the main window, and handles the File commands that are not the
// document's own (Open, Import, Export, Print Setup, About, recent files).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "ui/FrameHost.h"
#include "ui/QVN2EditDoc.h"

class CAutosave;
class CMainFrame;
class CRecentFileList;
class QPrinter;
class QSettings;

class CMapEditorApp : public QObject, public IFrameHost {
    Q_OBJECT
public:
    // settings: where the recent files and the remembered options live (not
    // owned); null for the editor's own settings. recoveryDir: where the
    // recovery copies go; empty for the user's application-data folder.
    explicit CMapEditorApp(QSettings* settings = nullptr, const QString& recoveryDir = QString());
    ~CMapEditorApp() override;

    // Start-up: seeds the random numbers, creates the document and the main
    // window and processes the command line (a map file to open; none: the
    // default map). show: show the window maximised. False on failure.
    bool InitInstance(const QStringList& arguments, bool show = true);

    // Opens a map file as File Open does after its prompt (also the command
    // line, dropped files and recent-file entries), or as Import does the
    // old format. 1 when opened.
    int OpenDocumentFile(const QString& path, OpenAs as = OpenAs::MapFile);
    int OpenDroppedFile(const QString& path) override { return OpenDocumentFile(path); }
    // The framework's New: asks to save a modified map, then OnNewDocument.
    int OnFileNew() override;

    void OnFileOpen() override;
    void OnFileImport() override;
    void OnFileExport() override;
    void OnFilePrintSetup() override;
    void OnAppAbout() override;
    void OnOpenRecentFile(int index) override;

    void AddToRecentFileList(const QString& path);
    // The window closed after every question was answered: the options are
    // remembered and the recovery copy goes.
    void OnCleanClose() override;
    CAutosave* Autosave() const { return autosave.get(); }
    QSettings& Settings() { return *settings; }
    const QString& RecoveryDir() const { return recoveryDir; }
    CRecentFileList& RecentFiles() override { return *recentFiles; }

    CQVN2EditDoc* Document() const { return document.get(); }
    CMainFrame* MainFrame() const { return mainFrame.get(); }
    // The printer that Print Setup configures and printing uses.
    QPrinter& Printer() override;

    static constexpr int kVersionMajor = 2;
    static constexpr int kVersionMinor = 97;

signals:
    void recentFilesChanged();

private:
    // Offers the recovery copies that editors which did not close left
    // behind; true when one of them (or its saved map) was opened.
    bool OfferRecovery();

    std::unique_ptr<QSettings> ownSettings;
    QSettings* settings;
    QString recoveryDir;
    std::unique_ptr<CAutosave> autosave;
    std::unique_ptr<CRecentFileList> recentFiles;
    std::unique_ptr<CQVN2EditDoc> document;
    std::unique_ptr<CMainFrame> mainFrame;
    std::unique_ptr<QPrinter> printer;
};

