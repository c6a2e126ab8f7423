#pragma once

#include <QRect>
#include <QSize>

class QFont;

namespace pelmora {

// Dialog units of a font: a unit is a quarter of the font's average character width across
// and an eighth of its height down, so a template keeps its proportions with any dialog font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);

    int ToPixelsX(int x) const;
    int ToPixelsY(int y) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;
    QSize ToPixels(int cx, int cy) const;

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};

} // namespace pelmora
