// "New Map Properties": the name, size and rule parameters of a new map.
#pragma once

#include "model/EditorRules.h"
#include "ui/framework/Dialog.h"

class CNewMapDlg : public CDialog {
    Q_OBJECT
public:
    explicit CNewMapDlg(QWidget* parent = nullptr);

    QString Name() const { return name_; }
    int Cities() const { return Number(NewMapField::kCities); }
    int Villages() const { return Number(NewMapField::kVillages); }
    int VillPerCity() const { return Number(NewMapField::kVillPerCity); }
    int SizeX() const { return Number(NewMapField::kColumns); }
    int SizeY() const { return Number(NewMapField::kRows); }
    int AreaPerCity() const { return Number(NewMapField::kAreaPerCity); }
    int AreaPerVill() const { return Number(NewMapField::kAreaPerVill); }
    const NewMapNumbers& Numbers() const { return numbers_; }
    bool MakeRandom() const { return makeRandom_ != 0; }
    // With Make random: keep only the largest land mass, grown back to the
    // land the map needs.
    bool LandInOnePiece() const { return oneMass_ != 0; }
    // A finished map: land in one piece, cities, the three computations.
    bool CompleteMap() const { return complete_ != 0; }

    void SetName(const QString& v) { name_ = v; }
    void SetCities(int v) { numbers_.cities = v; }
    void SetVillages(int v) { numbers_.villages = v; }
    void SetSize(int x, int y) { numbers_.columns = x; numbers_.rows = y; }
    void SetMakeRandom(bool v) { makeRandom_ = v ? 1 : 0; }
    void SetLandInOnePiece(bool v) { oneMass_ = v ? 1 : 0; }
    void SetCompleteMap(bool v) { complete_ = v ? 1 : 0; }

    // The check of the numbers against each other and the size
    // (CheckNewMapNumbers): the message to show, or empty when they fit.
    QString CheckNumbers() const;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // A failed check keeps the dialog open with the values as typed.
    void OnOK() override;

private:
    // "Land in one piece" only shapes random land; "Complete map" makes its
    // own land and leaves the other two choices aside.
    void UpdateChoices();
    // The fields hold what an int holds.
    int Number(NewMapField field) const { return static_cast<int>(numbers_.At(field)); }

    QString name_;
    NewMapNumbers numbers_;
    int makeRandom_ = 1;
    int oneMass_ = 0;
    int complete_ = 0;
};
