#pragma once

#include "platform/system/ShownFailure.h"
#include <QByteArray>
#include <QPalette>
#include <QString>
#include <optional>

namespace parvela::ui {

// A skin: a palette and a style sheet for the whole application. Its file (".skinres") is UTF-8
// text in three sections:
//
//   [Skin]
//   Format=1
//   IconTheme=breeze-dark     optional: the icon theme that suits the skin
//   [Palette]
//   Window=#f3f5f8            one line per colour role; "Disabled.Text=#..." for one group only
//   [StyleSheet]
//   ...                       every following line, as a Qt style sheet
//
// Lines starting with "#" or ";" before the style sheet are comments.
struct Skin {
    QPalette palette;
    QString styleSheet;
    QString iconTheme;   // empty: the default icon theme
};

// The skin the text holds, or nothing when it holds no valid skin (no [Skin] section with
// Format=1, an unknown colour role or a colour that cannot be read).
std::optional<Skin> parseSkin(const QByteArray &text);

// Reads a skin file. A missing file gives nothing; a file that exists but cannot be read throws
// SkinFileError; one that holds no valid skin gives nothing and sets *invalid.
class SkinFileError : public system::ShownFailure {
public:
    using ShownFailure::ShownFailure;
};
std::optional<Skin> readSkinFile(const QString &path, bool *invalid = nullptr);

// Puts the skin on every window; clearSkin() puts the style's own look back.
void applySkin(const Skin &skin);
void clearSkin();

} // namespace parvela::ui
