// "Change Map Properties": the map's name, numbers of cities and villages,
// and the rows and columns to add (positive) or remove (negative) on each
// side. The old size is shown read-only.
#pragma once

#include "ui/framework/Dialog.h"

class CChangeMapDlg : public CDialog {
    Q_OBJECT
public:
    explicit CChangeMapDlg(QWidget* parent = nullptr);

    QString Name() const { return name_; }
    int Cities() const { return cities_; }
    int Villages() const { return villages_; }
    int AddBottom() const { return addBottom_; }
    int AddLeft() const { return addLeft_; }
    int AddRight() const { return addRight_; }
    int AddTop() const { return addTop_; }
    int OldSizeX() const { return oldSizeX_; }
    int OldSizeY() const { return oldSizeY_; }

    void SetName(const QString& v) { name_ = v; }
    void SetCities(int v) { cities_ = v; }
    void SetVillages(int v) { villages_ = v; }
    void SetSides(int left, int right, int top, int bottom) {
        addLeft_ = left;
        addRight_ = right;
        addTop_ = top;
        addBottom_ = bottom;
    }
    void SetOldSize(int x, int y) { oldSizeX_ = x; oldSizeY_ = y; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    QString name_;
    int cities_ = 0;
    int villages_ = 0;
    int addBottom_ = 0;
    int addLeft_ = 0;
    int addRight_ = 0;
    int addTop_ = 0;
    int oldSizeX_ = 0;
    int oldSizeY_ = 0;
};
