// "Field Properties": what a map cell holds, read-only, with an optional
// "Passable" check box for mountain passes.
#pragma once

#include "ui/framework/Dialog.h"

class QCheckBox;

class CFieldPropertiesDlg : public CDialog {
    Q_OBJECT
public:
    explicit CFieldPropertiesDlg(QWidget* parent = nullptr);

    // The cell's description, set in one call before the run.
    void SetFieldProps(const QString& fieldType, int x, int y, int city, int village);

    bool Passable() const { return passable_ != 0; }
    void SetPassable(bool v) { passable_ = v ? 1 : 0; }
    // The check box is shown only when showPassable is set, and can be
    // changed only when passableChangeable is set.
    void SetShowPassable(bool v) { showPassable_ = v ? 1 : 0; }
    void SetPassableChangeable(bool v) { passableChangeable_ = v ? 1 : 0; }

    QString FieldType() const { return fieldType_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int City() const { return city_; }
    int Village() const { return village_; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitDialog() override;
    void OnOK() override;

private:
    int passable_ = 0;
    int showPassable_ = 0;
    int passableChangeable_ = 0;
    QCheckBox* passableBox_;
    int village_ = 0;
    int x_ = 0;
    int y_ = 0;
    QString fieldType_;
    int city_ = 0;
};
