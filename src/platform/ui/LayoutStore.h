#pragma once

#include "platform/ui/LayoutTree.h"

#include <QString>
#include <optional>

namespace parvela::ui {

// Where record-window layouts are kept: one INI file per window.
class LayoutStore {
public:
    virtual ~LayoutStore() = default;
    // The sections of the file at the path, or nothing when there is no such file.
    virtual std::optional<LayoutSections> read(const QString &path) const = 0;
    // Replaces the file with these sections; false, with the reason in *error, when it cannot.
    virtual bool write(const QString &path, const LayoutSections &sections, QString *error) const = 0;
};

// Layout files as INI files, read and written by the rules of the program's own INI files.
class IniLayoutStore : public LayoutStore {
public:
    std::optional<LayoutSections> read(const QString &path) const override;
    bool write(const QString &path, const LayoutSections &sections, QString *error) const override;
};

// A layout file that exists and may not be written locks the window's layout: it is still read,
// but never customised.
bool isLayoutFileLocked(const QString &path);

} // namespace parvela::ui
