// What the main window asks of the program that owns it: the File commands
// that are the application's, the recent files, the printer that Print Setup
// and printing share, and the word that the window closed. The application
// implements it and hands itself to the window, so that the window never
// needs to know the application.
#pragma once

#include <QString>

class CRecentFileList;
class QPrinter;

class IFrameHost {
public:
    virtual ~IFrameHost() = default;

    virtual int OnFileNew() = 0;
    virtual void OnFileOpen() = 0;
    virtual void OnFileImport() = 0;
    virtual void OnFileExport() = 0;
    virtual void OnFilePrintSetup() = 0;
    virtual void OnAppAbout() = 0;
    virtual void OnOpenRecentFile(int index) = 0;
    // A map file dropped on the window, opened as File Open opens one.
    virtual int OpenDroppedFile(const QString& path) = 0;
    // The window closed after every question was answered.
    virtual void OnCleanClose() = 0;

    virtual CRecentFileList& RecentFiles() = 0;
    virtual QPrinter& Printer() = 0;
};
