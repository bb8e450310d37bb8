#pragma once

#include <QString>

// While a debugger is attached, each traced statement replaces the content of debug.txt in the
// data folder, so that the file always holds the last one. Without a debugger nothing happens.
void TraceSQL(const QString &text);

// The folder debug.txt is written to in place of the main window's data folder.
void SetTraceFolder(const QString &dataDir);

// True when another process traces this one (a debugger).
bool DebuggerAttached();

// Writes the text as the whole content of <folder>/debug.txt; throws std::runtime_error when the
// file cannot be written.
void WriteTraceFile(const QString &folder, const QString &text);
