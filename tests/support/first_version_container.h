#pragma once

#include "platform/backup_cipher.h"
#include "platform/backup_container.h"
#include "platform/compression.h"

#include <QByteArray>
#include <QVector>

// A container as the first version of the format wrote it, which backups on officers' drives
// still are: no seal byte in the header or the body, and always the built-in backup key.
inline QByteArray firstVersionContainer(const QVector<BackupPart>& parts, const QString& key)
{
    const auto number = [](quint64 value, int bytes) {
        QByteArray out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = char(value & 0xff);
        return out;
    };
    QByteArray body = number(1, 4) + number(quint64(parts.size()), 4);
    for (const BackupPart& part : parts) {
        const QByteArray name = part.name.toUtf8();
        body += number(quint64(name.size()), 4) + name + char(part.content ? 1 : 0);
        if (part.content) {
            const QByteArray frame = compress(*part.content);
            body += number(quint64(frame.size()), 8) + frame;
        }
    }
    return QByteArray("TLBACKUP") + number(1, 4) + encipher(body, key);
}
