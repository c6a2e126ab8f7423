#include "framework/qt/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

namespace pelmora {

namespace {

// a * b / c rounded to the nearest integer, as the Windows dialog manager scales.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    return static_cast<int>((product + (product >= 0 ? c / 2 : -c / 2)) / c);
}

} // namespace

DialogUnits::DialogUnits(const QFont &font) {
    const QFontMetrics metrics(font);
    // The average width is taken over the 52 letters, rounded, as Windows does.
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (letters / 26 + 1) / 2;
    m_baseY = metrics.height();
}

int DialogUnits::ToPixelsX(int x) const {
    return MulDiv(x, m_baseX, 4);
}

int DialogUnits::ToPixelsY(int y) const {
    return MulDiv(y, m_baseY, 8);
}

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
    return {ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy)};
}

QSize DialogUnits::ToPixels(int cx, int cy) const {
    return {ToPixelsX(cx), ToPixelsY(cy)};
}

} // namespace pelmora
