#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>

// The computer's memory as the about box shows it.
struct SystemMemory {
    quint64 totalBytes = 0;
    int loadPercent = 0;   // physical memory in use, 0 to 100
};

// From the text of /proc/meminfo: MemTotal, and the load as the share not available.
SystemMemory parseMemInfo(const QByteArray &text);
SystemMemory readSystemMemory();

// Whole megabytes with the locale's thousands separator: "8.192 MB" in Spanish.
QString formatMegabytes(quint64 bytes, const QLocale &locale);
// "57 %".
QString formatLoad(int percent);
