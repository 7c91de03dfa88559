#include "ui/framework/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>

namespace {
// Rounded a * b / c, as the units are converted.
int MulDivRound(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}
}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    // The average width over both alphabets, rounded.
    const int w = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = qMax(1, (w / 26 + 1) / 2);
    baseY_ = qMax(1, fm.height());
}

int CDialogUnits::ToPixelsX(int dluX) const { return MulDivRound(dluX, baseX_, 4); }

int CDialogUnits::ToPixelsY(int dluY) const { return MulDivRound(dluY, baseY_, 8); }

QRect CDialogUnits::ToPixels(int x, int y, int width, int height) const {
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    // Convert the far edges, so adjacent controls stay adjacent.
    return QRect(QPoint(left, top),
                 QPoint(ToPixelsX(x + width) - 1, ToPixelsY(y + height) - 1));
}

QFont DialogFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}
