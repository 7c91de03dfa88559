#include "ui/dialogs/ExportDlg.h"

#include <memory>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include "model/EditorRules.h"
#include "ui/framework/Prompter.h"

namespace {

constexpr int kExportId = 1038;
constexpr int kChooseId = 1040;
constexpr int kProgressId = 1043;
constexpr int kStopId = 1044;
constexpr int kMaxFileName = kMaxExportFileName;

}  // namespace

ExportStarter DocumentExportStarter(RenderDocumentSource source) {
    return [source = std::move(source)](const ExportSettings& s) -> ExportTask {
        const RenderDocument doc = source ? source() : RenderDocument();
        if (!doc.map || !doc.tileSet) return ExportTask();
        ExportOptions options;
        options.fileName = s.fileName.toLocal8Bit().toStdString();
        options.mini = s.mini ? 1 : 0;
        options.scale = s.scale;
        options.border = s.border ? 1 : 0;
        // The job copies the map and the tileset here, on the interface
        // thread; the worker then draws only with its own copies.
        auto job = std::make_shared<CExportJob>(doc, options);
        auto control = std::make_shared<ExportControl>();
        ExportTask task = [job, control] { return job->Run(control.get()); };
        task.control = control;
        return task;
    };
}

CExportDlg::CExportDlg(RenderDocumentSource source, QWidget* parent)
    : CExportDlg(DocumentExportStarter(std::move(source)), parent) {}

CExportDlg::CExportDlg(ExportStarter starter, QWidget* parent)
    : CDialog(parent, QStringLiteral("Export Map as Picture"), 186, 137),
      starter_(std::move(starter)) {
    exportButton_ = AddButton(kExportId, QStringLiteral("Export Map"), 130, 7, 49, 16, true);
    quitButton_ = AddButton(kIdCancel, QStringLiteral("Quit"), 129, 26, 50, 14);
    AddGroup(QStringLiteral("Map to Export"), 7, 7, 97, 45);
    whatGroup_ = new QButtonGroup(this);
    whatGroup_->addButton(AddRadio(1021, QStringLiteral("Export Full Map"), 16, 18, 78, 11));
    whatGroup_->addButton(AddRadio(1022, QStringLiteral("Export Mini Map"), 16, 33, 78, 11));
    AddGroup(QStringLiteral("Map scale (for mini-map)"), 7, 54, 98, 27);
    AddEdit(1041, 13, 65, 66, 13, kEditDigits);
    AddCheck(1042, QStringLiteral("Draw Border"), 125, 65, 57, 14);
    AddGroup(QStringLiteral("Export Map Filename"), 7, 81, 172, 31);
    AddEdit(1039, 13, 92, 124, 14);
    QPushButton* choose = AddButton(kChooseId, QStringLiteral("Choose"), 140, 92, 33, 14);
    progress_ = AddProgress(kProgressId, 7, 119, 130, 12);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(true);
    stopButton_ = AddButton(kStopId, QStringLiteral("Stop"), 140, 118, 39, 14);
    stopButton_->setEnabled(false);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (control_)
            progress_->setValue(control_->percent.load());
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(choose, &QPushButton::clicked, this, [this] { OnChoose(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { OnStop(); });
}

void CExportDlg::OnStop() {
    if (!control_)
        return;
    control_->cancel.store(true);
    stopButton_->setEnabled(false);
}

CExportDlg::~CExportDlg() {
    // The worker reports back to this dialog and may be waiting on the
    // interface thread for a message box: keep events flowing until it ends.
    WaitForExport();
}

void CExportDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, ControlAs<QLineEdit>(1041), scale_);
    DDV_MinMaxInt(dx, scale_, kExportScaleField.low, kExportScaleField.high);
    DDX_Text(dx, ControlAs<QLineEdit>(1039), fileName_);
    DDV_MaxChars(dx, fileName_, kMaxFileName);
    DDX_Radio(dx, whatGroup_, whatToExport_);
    DDX_Check(dx, ControlAs<QCheckBox>(1042), drawBorder_);
}

void CExportDlg::OnInitDialog() {
    // No export of this dialog runs yet (the dialog could not have been
    // closed while one ran).
    if (!worker_) SetExportRunning(false);
    CDialog::OnInitDialog();
}

void CExportDlg::OnChoose() {
    // Take what the user typed; a refused value is reported, but the file
    // prompt opens all the same.
    UpdateData(true);
    FilePrompt prompt;
    prompt.title = QStringLiteral("Export map as picture");
    prompt.filters = QStringList{QStringLiteral("PNG image file (*.png)"),
                                 QStringLiteral("All Files (*.*)")};
    prompt.defaultSuffix = QStringLiteral("png");
    prompt.initialName = fileName_;
    prompt.overwritePrompt = true;
    const QString path = Prompter().SaveFile(prompt);
    if (path.isEmpty()) return;
    if (path.size() > kMaxFileName) {
        // The field could not hold it; a cut path would name another file.
        MessageBox(MaxCharsMessage(kMaxFileName), QString(), MsgIcon::Exclamation);
        return;
    }
    fileName_ = path;
    auto* edit = ControlAs<QLineEdit>(1039);
    edit->setMaxLength(kMaxFileName);
    edit->setText(path);
}

void CExportDlg::OnExport() {
    if (IsExportRunning() || worker_) return;
    if (!UpdateData(true)) return;
    if (!starter_) return;
    ExportSettings settings;
    settings.fileName = fileName_;
    settings.scale = scale_;
    settings.mini = whatToExport_ == 1;
    settings.border = drawBorder_ != 0;
    ExportTask task = starter_(settings);
    if (!task) return;

    exportButton_->setEnabled(false);
    quitButton_->setEnabled(false);
    control_ = task.control;
    stopButton_->setEnabled(control_ != nullptr);
    // Without a control the bar only says that the export runs.
    progress_->setRange(0, control_ ? 100 : 0);
    progress_->setValue(0);
    progressTimer_->start();
    SetExportRunning(true);
    worker_ = QThread::create([this, task = std::move(task)] {
        const ExportResult result = task();
        SetExportRunning(false);
        // The buttons and the message boxes belong to the interface thread.
        QMetaObject::invokeMethod(this, [this, result] { EndExport(result); },
                                  Qt::QueuedConnection);
    });
    worker_->start(QThread::NormalPriority);
}

void CExportDlg::EndExport(const ExportResult& result) {
    if (worker_) {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    exportButton_->setEnabled(true);
    quitButton_->setEnabled(true);
    stopButton_->setEnabled(false);
    progressTimer_->stop();
    progress_->setRange(0, 100);
    progress_->setValue(result.ok ? 100 : 0);
    control_.reset();
    for (const std::string& text : result.messages)
        MessageBox(QString::fromLocal8Bit(text.c_str()));
    emit ExportFinished(result.ok);
}

void CExportDlg::WaitForExport() {
    // The worker always ends by posting EndExport here, which wakes the wait.
    while (worker_)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void CExportDlg::OnOK() { OnExport(); }

void CExportDlg::OnCancel() {
    if (IsExportRunning() || worker_) return;
    EndCancel();
}
