// The editor's dialog base: a QDialog whose controls are placed from
// dialog-unit rectangles and found by their control ids, with the exchange
// of fields and controls (DoDataExchange) run when the dialog opens and
// again, with validation, when the user presses OK. A failed validation
// keeps the dialog open.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include "ui/framework/DataExchange.h"
#include "ui/framework/DialogUnits.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The results of a modal run and the ids of the two standard buttons.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Edit control styles.
enum EditStyle : unsigned {
    kEditPlain = 0,
    kEditReadOnly = 1u << 0,
    kEditDigits = 1u << 1,      // accepts only digits as typed
    kEditNoTabStop = 1u << 2,
    kEditCentred = 1u << 3,
};

class CDialog : public QDialog {
    Q_OBJECT
public:
    // A dialog of the given client size in dialog units.
    CDialog(QWidget* parent, const QString& title, int widthDlu, int heightDlu);

    // A modal run: kIdOk or kIdCancel.
    int DoModal();

    // Exchanges fields and controls; answers false when a value was refused
    // (its message shown, its control focused).
    bool UpdateData(bool saveAndValidate = true);

    // The control with the given id, or null.
    QWidget* Control(int id) const { return controls_.value(id, nullptr); }
    template <typename T>
    T* ControlAs(int id) const { return qobject_cast<T*>(Control(id)); }

    const CDialogUnits& Units() const { return units_; }

    // Runs the initialisation once (done on the first show as well), so that
    // code can drive a dialog that is not shown.
    void EnsureInitialised();

public slots:
    void accept() override;  // OnOK
    void reject() override;  // OnCancel

protected:
    virtual void DoDataExchange(CDataExchange& dx);
    // Values to controls; override to do more after it.
    virtual void OnInitDialog();
    // Validates and ends the dialog with kIdOk.
    virtual void OnOK();
    // Ends the dialog with kIdCancel.
    virtual void OnCancel();
    void EndOk() { QDialog::accept(); }
    void EndCancel() { QDialog::reject(); }

    void showEvent(QShowEvent* event) override;

    // Controls, placed at (x, y, width, height) in dialog units. An id of 0
    // is a control without an id. Controls are created in tab order.
    QPushButton* AddButton(int id, const QString& text, int x, int y, int w, int h,
                           bool isDefault = false);
    QGroupBox* AddGroup(const QString& text, int x, int y, int w, int h);
    QLabel* AddStatic(int id, const QString& text, int x, int y, int w, int h,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    QLineEdit* AddEdit(int id, int x, int y, int w, int h, unsigned style = kEditPlain);
    // A multi-line, read-only text with a vertical scroll bar (reports).
    QPlainTextEdit* AddReport(int id, int x, int y, int w, int h);
    QCheckBox* AddCheck(int id, const QString& text, int x, int y, int w, int h);
    QRadioButton* AddRadio(int id, const QString& text, int x, int y, int w, int h);
    QProgressBar* AddProgress(int id, int x, int y, int w, int h);
    QLabel* AddPicture(int id, int x, int y, int w, int h);
    // Places an existing child widget and registers its id.
    void Place(QWidget* widget, int id, int x, int y, int w, int h);

private:
    CDialogUnits units_;
    QHash<int, QWidget*> controls_;
    bool initialised_ = false;
};
