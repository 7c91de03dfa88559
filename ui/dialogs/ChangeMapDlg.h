// "Change Map Properties": the map's name, numbers of cities and villages,
// and the rows and columns to add (positive) or remove (negative) on each
// side. The old size is shown read-only.
#pragma once

#include "model/EditorRules.h"
#include "ui/framework/Dialog.h"

class CChangeMapDlg : public CDialog {
    Q_OBJECT
public:
    explicit CChangeMapDlg(QWidget* parent = nullptr);

    QString Name() const { return name_; }
    int Cities() const { return Number(PropertiesField::kCities); }
    int Villages() const { return Number(PropertiesField::kVillages); }
    int AddBottom() const { return Number(PropertiesField::kAddBottom); }
    int AddLeft() const { return Number(PropertiesField::kAddLeft); }
    int AddRight() const { return Number(PropertiesField::kAddRight); }
    int AddTop() const { return Number(PropertiesField::kAddTop); }
    int OldSizeX() const { return Number(PropertiesField::kOldColumns); }
    int OldSizeY() const { return Number(PropertiesField::kOldRows); }
    const PropertiesNumbers& Numbers() const { return numbers_; }

    void SetName(const QString& v) { name_ = v; }
    // What the dialog shows for a map (PropertiesOf).
    void SetNumbers(const PropertiesNumbers& v) { numbers_ = v; }
    void SetCities(int v) { numbers_.cities = v; }
    void SetVillages(int v) { numbers_.villages = v; }
    void SetSides(int left, int right, int top, int bottom) {
        numbers_.addLeft = left;
        numbers_.addRight = right;
        numbers_.addTop = top;
        numbers_.addBottom = bottom;
    }
    void SetOldSize(int x, int y) { numbers_.oldColumns = x; numbers_.oldRows = y; }

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    // The fields hold what an int holds.
    int Number(PropertiesField field) const { return static_cast<int>(numbers_.At(field)); }

    QString name_;
    PropertiesNumbers numbers_;
};
