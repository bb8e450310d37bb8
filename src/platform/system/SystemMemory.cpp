/*
 * Reads the computer's total memory and load from the text of /proc/meminfo and writes them for
 * the about box. parseMemInfo takes the text itself, so it can be fed without the file, and an
 * unreadable file gives zeros.
 */
#include "platform/system/SystemMemory.h"

#include <QFile>
#include <QList>

namespace {
constexpr quint64 BytesPerMegabyte = 1048576;
constexpr int DigitsPerGroup = 3;

quint64 kilobytesOf(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        // The name must be followed directly by ':', so "MemTotal" does not match a "MemTotalX"
        // line; a missing key gives 0.
        if (!line.startsWith(key + ':'))
            continue;
        const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
        return parts.isEmpty() ? 0 : parts.first().toULongLong();
    }
    return 0;
}
} // namespace

SystemMemory parseMemInfo(const QByteArray &text)
{
    SystemMemory memory;
    const quint64 totalKb = kilobytesOf(text, "MemTotal");
    const quint64 availableKb = kilobytesOf(text, "MemAvailable");
    memory.totalBytes = totalKb * 1024;
    // Load is the share not available, truncated: 16000000 kB total and 4000000 available give 100
    // - 25 = 75. With no total, or more available than total, it stays 0.
    if (totalKb > 0 && availableKb <= totalKb)
        memory.loadPercent = int(100 - availableKb * 100 / totalKb);
    return memory;
}

SystemMemory readSystemMemory()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMemInfo(file.readAll());
}

// Grouped by hand: the locale's own number formatting leaves four-digit numbers ungrouped in
// some languages (Spanish writes 8192), where the about box shows 8.192.
QString formatMegabytes(quint64 bytes, const QLocale &locale)
{
    // Whole megabytes, truncated: 8589934592 bytes give 8192, written "8.192 MB" where the
    // separator is a dot.
    const QString digits = QString::number(bytes / BytesPerMegabyte);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % DigitsPerGroup == 0)
            grouped += locale.groupSeparator();
        grouped += digits.at(i);
    }
    return grouped + QStringLiteral(" MB");
}

QString formatLoad(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}
