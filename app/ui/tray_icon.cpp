#include "app/ui/tray_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// A ledger page in the program's green with a gold coin on it.
QIcon drawnIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0x7d, 0x32));
        painter.drawRoundedRect(QRectF(s * 0.08, s * 0.04, s * 0.72, s * 0.88), s * 0.08, s * 0.08);
        painter.setPen(QPen(QColor(0xe8, 0xf5, 0xe9), qMax(1.0, s / 16)));
        for (qreal y : {0.28, 0.44, 0.60})
            painter.drawLine(QPointF(s * 0.2, s * y), QPointF(s * 0.64, s * y));
        painter.setPen(QPen(QColor(0x8d, 0x6e, 0x00), qMax(1.0, s / 24)));
        painter.setBrush(QColor(0xff, 0xc1, 0x07));
        painter.drawEllipse(QRectF(s * 0.5, s * 0.52, s * 0.44, s * 0.44));
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TrayStep trayStep(Qt::WindowStates state)
{
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return {true, QStringLiteral("尊敬的用户您好"), QStringLiteral("--------请记住我在这儿")};
    return {false, QStringLiteral("尊敬的用户您好------温馨提示"),
            QStringLiteral("工作久了请注意休息,我会在这儿等您")};
}

QIcon programIcon()
{
    return QIcon::fromTheme(QStringLiteral("taliborn"), drawnIcon());
}

TrayIcon::TrayIcon(QWidget* window) : QObject(window), m_window(window)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(programIcon(), this);
    m_icon->setToolTip(QStringLiteral("亲爱的用户,我在这儿"));
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click also sends a click first; one toggle per click is enough.
                if (reason == QSystemTrayIcon::Trigger)
                    activate();
            });
    m_icon->show();
}

void TrayIcon::activate()
{
    const TrayStep step = trayStep(m_window->windowState());
    if (step.minimise) {
        m_window->showMinimized();
    } else {
        m_window->showNormal();
        m_window->activateWindow();
    }
    m_icon->showMessage(step.title, step.text, QSystemTrayIcon::Information);
}
