// "Goto City/Village": an object type and number to look up.
#pragma once

#include "ui/framework/Dialog.h"

class QButtonGroup;

class CGotoDlg : public CDialog {
    Q_OBJECT
public:
    explicit CGotoDlg(QWidget* parent = nullptr);

    int Number() const { return number_; }
    int ObjectType() const { return objectType_; }  // 0 city, 1 village, -1 none
    void SetNumber(int v) { number_ = v; }
    void SetObjectType(int v) { objectType_ = v; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QButtonGroup* typeGroup_;
    int number_ = 0;
    int objectType_ = -1;
};
