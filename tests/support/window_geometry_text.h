#pragma once

#include "platform/window_geometry.h"

#include <QTest>

Q_DECLARE_METATYPE(WindowGeometry)

// Lets QCOMPARE show a geometry that does not match.
namespace QTest {
template <> inline char* toString(const WindowGeometry& g)
{
    return qstrdup(QStringLiteral("%1,%2 %3x%4")
                       .arg(g.left)
                       .arg(g.top)
                       .arg(g.width)
                       .arg(g.height)
                       .toUtf8()
                       .constData());
}
} // namespace QTest
