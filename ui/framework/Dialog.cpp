/*
 * Places controls from dialog units, registers them by id and runs the field exchange around a
 * dialog's life. The first show, or an earlier direct call, reaches OnInitDialog through
 * EnsureInitialised and loads the controls. Accepting goes to OnOK, which saves and ends the
 * dialog only if no value was refused; rejecting goes to OnCancel, which ends it without saving.
 * EndOk and EndCancel call QDialog's own slots, since calling the overridden accept or reject from
 * the handlers would recurse.
 */
#include "ui/framework/Dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

CDialog::CDialog(QWidget* parent, const QString& title, int widthDlu, int heightDlu)
    : QDialog(parent), units_(DialogFont()) {
    // Must be the font units_ was measured with, or the texts would not fit the rectangles
    // computed from it.
    setFont(DialogFont());
    setWindowTitle(title);
    // A plain modal frame: title bar, system menu and close box, no help
    // button, fixed size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(units_.ToPixelsX(widthDlu), units_.ToPixelsY(heightDlu));
}

// Any result of exec other than Accepted counts as a cancel.
int CDialog::DoModal() { return exec() == QDialog::Accepted ? kIdOk : kIdCancel; }

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    try {
        DoDataExchange(dx);
    } catch (const DataExchangeFailure&) {
        // Fail has already shown the message and set the focus, so only the result is left to
        // report. Other exceptions pass through.
        return false;
    }
    return true;
}

void CDialog::EnsureInitialised() {
    if (initialised_) return;
    // Set before the call, so an OnInitDialog that leads back here does not run again.
    initialised_ = true;
    OnInitDialog();
}

void CDialog::accept() { OnOK(); }

void CDialog::reject() { OnCancel(); }

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnInitDialog() { UpdateData(false); }

void CDialog::OnOK() {
    if (UpdateData(true)) EndOk();
}

void CDialog::OnCancel() { EndCancel(); }

void CDialog::showEvent(QShowEvent* event) {
    // Done before the base class handles the event, so the controls hold their values when the
    // dialog appears.
    EnsureInitialised();
    QDialog::showEvent(event);
}

void CDialog::Place(QWidget* widget, int id, int x, int y, int w, int h) {
    widget->setGeometry(units_.ToPixels(x, y, w, h));
    // Id 0 marks controls that are never looked up. Ids must otherwise be unique within a dialog:
    // a second control with the same id replaces the first in the table.
    if (id != 0) {
        controls_.insert(id, widget);
        widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    }
}

QPushButton* CDialog::AddButton(int id, const QString& text, int x, int y, int w, int h,
                                bool isDefault) {
    auto* b = new QPushButton(text, this);
    b->setDefault(isDefault);
    Place(b, id, x, y, w, h);
    // The lambdas call the virtual handlers at click time, so a derived dialog's override is the
    // one that runs. Buttons with other ids get no action here and must be connected by the
    // caller.
    if (id == kIdOk) connect(b, &QPushButton::clicked, this, [this] { OnOK(); });
    if (id == kIdCancel) connect(b, &QPushButton::clicked, this, [this] { OnCancel(); });
    return b;
}

QGroupBox* CDialog::AddGroup(const QString& text, int x, int y, int w, int h) {
    auto* g = new QGroupBox(text, this);
    g->setFocusPolicy(Qt::NoFocus);
    Place(g, 0, x, y, w, h);
    // Group boxes only frame their neighbours; keep them below everything
    // so they never take a click meant for a control.
    g->lower();
    return g;
}

QLabel* CDialog::AddStatic(int id, const QString& text, int x, int y, int w, int h,
                           Qt::Alignment align) {
    auto* l = new QLabel(text, this);
    l->setAlignment(align);
    // Text without a line break stays on one line unless the caller turns wrapping on afterwards.
    l->setWordWrap(text.contains(u'\n'));
    Place(l, id, x, y, w, h);
    return l;
}

QLineEdit* CDialog::AddEdit(int id, int x, int y, int w, int h, unsigned style) {
    auto* e = new QLineEdit(this);
    e->setReadOnly(style & kEditReadOnly);
    if (style & kEditReadOnly) {
        // A field that cannot be edited shows the dialog's face colour, so
        // it does not look like one that can.
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Window));
        e->setPalette(pal);
    }
    // The pattern also matches an empty text, so the field can be cleared; an integer exchange
    // then refuses it when saving. The edit owns the validator.
    if (style & kEditDigits)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // Tab passes over the field, but a click still focuses it.
    if (style & kEditNoTabStop) e->setFocusPolicy(Qt::ClickFocus);
    if (style & kEditCentred) e->setAlignment(Qt::AlignCenter);
    Place(e, id, x, y, w, h);
    return e;
}

QPlainTextEdit* CDialog::AddReport(int id, int x, int y, int w, int h) {
    auto* e = new QPlainTextEdit(this);
    e->setReadOnly(true);  // reports keep the white page: they are read, not filled in
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(e, id, x, y, w, h);
    return e;
}

QCheckBox* CDialog::AddCheck(int id, const QString& text, int x, int y, int w, int h) {
    auto* c = new QCheckBox(text, this);
    Place(c, id, x, y, w, h);
    return c;
}

QRadioButton* CDialog::AddRadio(int id, const QString& text, int x, int y, int w, int h) {
    auto* r = new QRadioButton(text, this);
    // Exclusivity comes from the dialog's QButtonGroup; the group must also
    // be able to show no button checked.
    r->setAutoExclusive(false);
    Place(r, id, x, y, w, h);
    return r;
}

QProgressBar* CDialog::AddProgress(int id, int x, int y, int w, int h) {
    auto* p = new QProgressBar(this);
    p->setTextVisible(false);
    // A starting range of percent steps; callers holding the pointer can set another.
    p->setRange(0, 100);
    p->setValue(0);
    Place(p, id, x, y, w, h);
    return p;
}

QLabel* CDialog::AddPicture(int id, int x, int y, int w, int h) {
    auto* l = new QLabel(this);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(l, id, x, y, w, h);
    return l;
}
