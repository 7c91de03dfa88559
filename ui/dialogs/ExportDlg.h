// "Export Map as Picture": chooses the full map or the mini-map, the
// mini-map's scale, the border and the file, and runs the export on a
// worker thread while the dialog stays open, its progress shown below. One
// export runs at a time in the whole program; while it runs "Export Map"
// and "Quit" are disabled, "Stop" ends it without a file, and the dialog
// cannot be closed.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include <QString>

#include "render/Export.h"
#include "render/RenderDocument.h"
#include "ui/framework/Dialog.h"

class QButtonGroup;
class QProgressBar;
class QTimer;
class QPushButton;
class QThread;

// What the user chose, handed to the export when it starts.
struct ExportSettings {
    QString fileName;
    int scale = 6;        // pixels per cell of the mini-map
    bool mini = false;    // the mini-map instead of the full map
    bool border = true;   // the shaded frame with its caption
};

// The work of one export, run on the worker thread. It must own everything
// it draws with: nothing it touches may be used by the interface thread
// meanwhile. A task answers an ExportResult, whose messages the dialog shows
// on the interface thread once its buttons are enabled again, or just the
// 1 / 0 of success, having shown its own messages through the message sink.
class ExportTask {
public:
    ExportTask() = default;
    template <typename F>
        requires(std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, ExportTask>)
    ExportTask(F f) {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_convertible_v<R, ExportResult>) {
            run_ = std::move(f);
        } else {
            run_ = [f = std::move(f)]() mutable {
                ExportResult r;
                r.ok = static_cast<int>(f());
                return r;
            };
        }
    }
    explicit operator bool() const { return static_cast<bool>(run_); }
    ExportResult operator()() const { return run_(); }

    // What the dialog shows and stops the export through (none: the bar
    // only says that it runs).
    std::shared_ptr<ExportControl> control;

private:
    std::function<ExportResult()> run_;
};
// Called on the interface thread when "Export Map" passes validation:
// prepares the task (taking what it needs from the open document), or
// answers an empty task when there is nothing to export (no document or
// no map), and then nothing starts.
using ExportStarter = std::function<ExportTask(const ExportSettings&)>;
// Gives the open document's map and drawing settings when an export starts;
// a null map when there is none.
using RenderDocumentSource = std::function<RenderDocument()>;

// The export of the open document: a job that copies the map and the
// tileset at once, on the interface thread, and renders the copy later.
ExportStarter DocumentExportStarter(RenderDocumentSource source);

class CExportDlg : public CDialog {
    Q_OBJECT
public:
    // Exports the document that source gives.
    explicit CExportDlg(RenderDocumentSource source, QWidget* parent = nullptr);
    // Runs the tasks that starter prepares (tests give their own).
    explicit CExportDlg(ExportStarter starter, QWidget* parent = nullptr);
    ~CExportDlg() override;

    int Scale() const { return scale_; }
    QString FileName() const { return fileName_; }
    int WhatToExport() const { return whatToExport_; }  // 0 full map, 1 mini-map
    bool DrawBorder() const { return drawBorder_ != 0; }
    void SetScale(int v) { scale_ = v; }
    void SetFileName(const QString& v) { fileName_ = v; }
    void SetWhatToExport(int v) { whatToExport_ = v; }
    void SetDrawBorder(bool v) { drawBorder_ = v ? 1 : 0; }

    // The handlers of "Choose" and "Export Map".
    void OnChoose();
    void OnExport();
    // "Stop": the running export ends without a file.
    void OnStop();

    // Keeps the event loop running until the export in progress ends.
    void WaitForExport();

signals:
    // The export's worker has ended (its messages shown); 1 when the file
    // was written.
    void ExportFinished(int ok);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitDialog() override;
    void OnOK() override;      // Enter: "Export Map"
    void OnCancel() override;  // "Quit", Esc, the close box

private:
    void EndExport(const ExportResult& result);

    ExportStarter starter_;
    QThread* worker_ = nullptr;
    QPushButton* quitButton_;
    QPushButton* exportButton_;
    QPushButton* stopButton_;
    QProgressBar* progress_;
    QTimer* progressTimer_;
    std::shared_ptr<ExportControl> control_;
    int scale_ = 6;
    QString fileName_;
    QButtonGroup* whatGroup_;
    int whatToExport_ = 0;
    int drawBorder_ = 1;
};
