// Dialog layouts are given in dialog units: a horizontal unit is a quarter
// of the dialog font's average character width and a vertical unit an
// eighth of its height, so a layout keeps its proportions with any font.
#pragma once

#include <QFont>
#include <QRect>

class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);

    int BaseX() const { return baseX_; }  // average character width, pixels
    int BaseY() const { return baseY_; }  // character height, pixels
    int ToPixelsX(int dluX) const;
    int ToPixelsY(int dluY) const;
    QRect ToPixels(int x, int y, int width, int height) const;

private:
    int baseX_;
    int baseY_;
};

// The font of every dialog of the editor: the application's sans font at
// 8 points.
QFont DialogFont();
