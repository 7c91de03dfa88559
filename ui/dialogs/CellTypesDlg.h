// "Map cell types statistic": how the playable cells divide into terrain
// kinds, each row with its tile picture. Rows of kinds the map does not
// have (an empty value text) stay hidden.
#pragma once

#include <functional>

#include <QPixmap>

#include "compute/CellStatistics.h"
#include "ui/framework/Dialog.h"

class CTileSet;
class QGroupBox;
class QPushButton;

class CCellTypesDlg : public CDialog {
    Q_OBJECT
public:
    // Gives the picture of a terrain code in the current tileset.
    using TileSource = std::function<QPixmap(int code)>;

    explicit CCellTypesDlg(TileSource tiles, QWidget* parent = nullptr);
    // The tiles of the document's tileset (which must outlive the run).
    explicit CCellTypesDlg(const CTileSet& tileSet, QWidget* parent = nullptr);

    // The value texts, by CellStatisticsRow.
    QString ValueText(int row) const;
    void SetValueText(int row, const QString& text);
    void SetStatistics(const CellStatistics& stats);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitDialog() override;

private:
    void ShowRow(int pictureId, int labelId, int valueId, bool visible);
    void MoveRow(int pictureId, int labelId, int valueId, int y);

    TileSource tiles_;
    QGroupBox* passableGroup_;
    QPushButton* close_;
    QString texts_[kCellStatRows];
};
