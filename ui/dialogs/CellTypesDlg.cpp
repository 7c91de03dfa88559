#include "ui/dialogs/CellTypesDlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "render/TileSet.h"

namespace {

constexpr int kDialogWidth = 262;
constexpr int kDialogHeight = 151;
constexpr int kRowPitch = 30;  // dialog units from one passable row to the next
constexpr int kFirstExtraRowY = 130;
constexpr int kPassableGroupHeight = 96;
constexpr int kCloseY = 130;

constexpr Qt::Alignment kRowAlign = Qt::AlignLeft | Qt::AlignVCenter;

// The value static of each statistics row, by CellStatisticsRow.
constexpr int kValueId[kCellStatRows] = {
    1049,  // cells in map
    1074,  // passable cells
    1070,  // lands
    1050,  // seas
    1067,  // no lands
    1071,  // forests
    1073,  // deserts
    1072,  // swamps
    1068,  // mountains
    1069,  // mountain passes
};

// The optional rows, shown when their value text is not empty.
struct OptionalRow {
    int pictureId, labelId, valueId;
};
constexpr OptionalRow kForestRow{1046, 1054, 1071};
constexpr OptionalRow kMountainRow{1047, 1056, 1068};
constexpr OptionalRow kPassRow{1058, 1055, 1069};
constexpr OptionalRow kDesertRow{1051, 1052, 1073};
constexpr OptionalRow kSwampRow{1048, 1053, 1072};

// The pictures and the tile each shows (0: the No Land tile).
constexpr std::pair<int, int> kPictures[] = {
    {1043, 48}, {1044, 0}, {1058, 45}, {1047, 47}, {1045, 3}, {1046, 33}, {1051, 13}, {1048, 23},
};

}  // namespace

CCellTypesDlg::CCellTypesDlg(TileSource tiles, QWidget* parent)
    : CDialog(parent, QStringLiteral("Map cell types statistic"), kDialogWidth, kDialogHeight),
      tiles_(std::move(tiles)) {
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    close_ = AddButton(kIdOk, QStringLiteral("Close"), 102, kCloseY, 56, 14, true);
    AddStatic(0, QStringLiteral("Cells in map: "), 7, 7, 61, 10, right);
    AddStatic(1049, QString(), 68, 7, 51, 10, kRowAlign);
    AddStatic(0, QStringLiteral("Passable cells: "), 136, 7, 60, 10, right);
    AddStatic(1074, QString(), 196, 7, 51, 10, kRowAlign);

    AddGroup(QStringLiteral("Not passable"), 7, 27, 119, 96);
    AddPicture(1043, 7, 39, 21, 20);
    AddStatic(0, QStringLiteral("Seas"), 30, 39, 38, 20, kRowAlign);
    AddStatic(1050, QString(), 68, 39, 58, 20, kRowAlign);
    AddPicture(1044, 7, 70, 21, 20);
    AddStatic(0, QStringLiteral("NoLands"), 30, 70, 38, 20, kRowAlign);
    AddStatic(1067, QString(), 68, 70, 57, 20, kRowAlign);
    AddPicture(1047, 7, 100, 21, 20);
    AddStatic(1056, QStringLiteral("Mountains"), 30, 100, 38, 20, kRowAlign);
    AddStatic(1068, QString(), 68, 100, 57, 20, kRowAlign);

    passableGroup_ = AddGroup(QStringLiteral("Passable"), 136, 27, 119, kPassableGroupHeight);
    AddPicture(1045, 136, 39, 21, 20);
    AddStatic(0, QStringLiteral("Lands"), 158, 39, 38, 20, kRowAlign);
    AddStatic(1070, QString(), 196, 39, 53, 20, kRowAlign);
    AddPicture(1046, 136, 70, 21, 20);
    AddStatic(1054, QStringLiteral("Forests"), 158, 70, 38, 20, kRowAlign);
    AddStatic(1071, QString(), 196, 70, 53, 20, kRowAlign);
    AddPicture(1058, 136, 100, 21, 20);
    AddStatic(1055, QStringLiteral("Mountain passes"), 158, 100, 38, 20, kRowAlign)
        ->setWordWrap(true);
    AddStatic(1069, QString(), 196, 100, 55, 20, kRowAlign);
    // Deserts and swamps have no place of their own: OnInitDialog moves the
    // ones the map has to free rows of this column.
    AddPicture(1051, 136, kFirstExtraRowY, 21, 20);
    AddStatic(1052, QStringLiteral("Deserts"), 158, kFirstExtraRowY, 38, 20, kRowAlign);
    AddStatic(1073, QString(), 196, kFirstExtraRowY, 53, 20, kRowAlign);
    AddPicture(1048, 136, kFirstExtraRowY + kRowPitch, 21, 20);
    AddStatic(1053, QStringLiteral("Swamps"), 158, kFirstExtraRowY + kRowPitch, 38, 20, kRowAlign);
    AddStatic(1072, QString(), 196, kFirstExtraRowY + kRowPitch, 53, 20, kRowAlign);

    for (const OptionalRow& r : {kForestRow, kMountainRow, kPassRow, kDesertRow, kSwampRow})
        ShowRow(r.pictureId, r.labelId, r.valueId, false);
}

CCellTypesDlg::CCellTypesDlg(const CTileSet& tileSet, QWidget* parent)
    : CCellTypesDlg([&tileSet](int code) { return QPixmap::fromImage(tileSet.TileIcon(code)); },
                    parent) {}

QString CCellTypesDlg::ValueText(int row) const {
    return row >= 0 && row < kCellStatRows ? texts_[row] : QString();
}

void CCellTypesDlg::SetValueText(int row, const QString& text) {
    if (row >= 0 && row < kCellStatRows) texts_[row] = text;
}

void CCellTypesDlg::SetStatistics(const CellStatistics& stats) {
    for (int row = 0; row < kCellStatRows; ++row)
        texts_[row] = QString::fromStdString(stats.texts[row]);
}

void CCellTypesDlg::DoDataExchange(CDataExchange& dx) {
    // The order of the value statics: cells, passable, forests, lands,
    // mountains, passes, no lands, seas, deserts, swamps.
    static constexpr int kOrder[] = {
        kCellStatCells,     kCellStatPassable, kCellStatForests, kCellStatLands,
        kCellStatMountains, kCellStatPasses,   kCellStatNoLands, kCellStatSeas,
        kCellStatDeserts,   kCellStatSwamps,
    };
    for (int row : kOrder) {
        DDX_Text(dx, ControlAs<QLabel>(kValueId[row]), texts_[row]);
        DDV_MaxChars(dx, texts_[row], 15);
    }
}

void CCellTypesDlg::ShowRow(int pictureId, int labelId, int valueId, bool visible) {
    for (int id : {pictureId, labelId, valueId}) Control(id)->setVisible(visible);
}

void CCellTypesDlg::MoveRow(int pictureId, int labelId, int valueId, int y) {
    for (int id : {pictureId, labelId, valueId}) {
        QWidget* w = Control(id);
        const QRect r = w->geometry();
        w->move(r.x(), Units().ToPixelsY(y));
    }
}

void CCellTypesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (tiles_) {
        for (auto [id, code] : kPictures) {
            auto* picture = ControlAs<QLabel>(id);
            // Tiles keep their own size, centred in the picture.
            picture->setAlignment(Qt::AlignCenter);
            picture->setPixmap(tiles_(code));
        }
    }
    auto shown = [this](const OptionalRow& r) {
        return !ControlAs<QLabel>(r.valueId)->text().isEmpty();
    };
    for (const OptionalRow& r : {kForestRow, kMountainRow, kPassRow})
        ShowRow(r.pictureId, r.labelId, r.valueId, shown(r));
    // Deserts and swamps take the free rows of the "Passable" column: those
    // of forests and passes when the map has none, then new rows below,
    // each of which makes the group and the dialog one row taller.
    QList<int> freeRows;
    if (!shown(kForestRow)) freeRows.append(70);
    if (!shown(kPassRow)) freeRows.append(100);
    freeRows.append(kFirstExtraRowY);
    freeRows.append(kFirstExtraRowY + kRowPitch);
    int lowest = 100;
    for (const OptionalRow& r : {kDesertRow, kSwampRow}) {
        const bool visible = shown(r);
        ShowRow(r.pictureId, r.labelId, r.valueId, visible);
        if (!visible) continue;
        const int y = freeRows.takeFirst();
        MoveRow(r.pictureId, r.labelId, r.valueId, y);
        lowest = qMax(lowest, y);
    }
    const int extra = (lowest - 100) / kRowPitch;
    const int grow = extra * kRowPitch;
    passableGroup_->setGeometry(Units().ToPixels(136, 27, 119, kPassableGroupHeight + grow));
    close_->setGeometry(Units().ToPixels(102, kCloseY + grow, 56, 14));
    setFixedSize(Units().ToPixelsX(kDialogWidth), Units().ToPixelsY(kDialogHeight + grow));
}
