#pragma once

#include "platform/window_geometry.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <optional>

// Keeps a remembered window's geometry in "peizi.ini": restore() puts the window where the file
// says, and from then on a move writes left and top and a resize writes width, height, left and
// top. Left and top are the window's position as move() takes it (the outer corner of its frame);
// width and height its size as resize() takes it (the inside, without the frame), so what is
// written restores the window exactly.
//
// With skipWhenMinimised (the main window) nothing is written while the window is minimised, so
// the place it is minimised to never replaces the remembered one; other windows write in every
// state.
//
// A move or resize that leaves the remembered values as they are writes nothing. So restore()
// does not rewrite the file, neither while it moves and resizes the window nor when a hidden
// window receives its pending move and resize on being shown.
//
// The written values are the window's own geometry, which the proportional layout of its controls
// never changes, so the keeper and a ProportionalLayout may be installed in either order.
class GeometryKeeper : public QObject
{
    Q_OBJECT

public:
    GeometryKeeper(QWidget* window, QString iniPath, windows::Remembered remembered,
                   bool skipWhenMinimised, QObject* parent = nullptr);

    // Reads the window's geometry (defaults for missing values) and applies it with
    // move(left, top) and resize(width, height).
    void restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowMoved();
    void windowResized();
    bool mayWrite() const;

    QPointer<QWidget> m_window;
    QString m_iniPath;
    windows::Remembered m_remembered;
    bool m_skipWhenMinimised;
    // What the file holds as far as this keeper knows (after restore() or its last write).
    std::optional<QPoint> m_writtenPosition;
    std::optional<QSize> m_writtenSize;
};
