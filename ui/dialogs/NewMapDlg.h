// "New Map Properties": the name, size and rule parameters of a new map.
#pragma once

#include "ui/framework/Dialog.h"

class CNewMapDlg : public CDialog {
    Q_OBJECT
public:
    explicit CNewMapDlg(QWidget* parent = nullptr);

    QString Name() const { return name_; }
    int Cities() const { return cities_; }
    int Villages() const { return villages_; }
    int VillPerCity() const { return villPerCity_; }
    int SizeX() const { return sizeX_; }
    int SizeY() const { return sizeY_; }
    int AreaPerCity() const { return areaPerCity_; }
    int AreaPerVill() const { return areaPerVill_; }
    bool MakeRandom() const { return makeRandom_ != 0; }
    // With Make random: keep only the largest land mass, grown back to the
    // land the map needs.
    bool LandInOnePiece() const { return oneMass_ != 0; }
    // A finished map: land in one piece, cities, the three computations.
    bool CompleteMap() const { return complete_ != 0; }

    void SetName(const QString& v) { name_ = v; }
    void SetCities(int v) { cities_ = v; }
    void SetVillages(int v) { villages_ = v; }
    void SetSize(int x, int y) { sizeX_ = x; sizeY_ = y; }
    void SetMakeRandom(bool v) { makeRandom_ = v ? 1 : 0; }
    void SetLandInOnePiece(bool v) { oneMass_ = v ? 1 : 0; }
    void SetCompleteMap(bool v) { complete_ = v ? 1 : 0; }

    // The check of the numbers against each other and the size: the
    // message to show, or empty when they fit.
    QString CheckNumbers() const;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // A failed check keeps the dialog open with the values as typed.
    void OnOK() override;

private:
    // "Land in one piece" only shapes random land; "Complete map" makes its
    // own land and leaves the other two choices aside.
    void UpdateChoices();

    QString name_;
    int cities_ = 24;
    int villages_ = 72;
    int villPerCity_ = 3;
    int sizeX_ = 0;
    int sizeY_ = 0;
    int areaPerCity_ = 21;
    int areaPerVill_ = 10;
    int makeRandom_ = 1;
    int oneMass_ = 0;
    int complete_ = 0;
};
