#pragma once

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QTextEdit;
class QToolButton;
class QToolBar;

namespace parvela::ui {

// The formatting commands of a rich-text editor and the controls that show the selection's format:
// font name, size and colour boxes, bold, italic, underline, the three alignments and bullets.
// The controls follow the selection of the editor they act on; while they are brought in line,
// their own change handlers do nothing.
class TextFormatControls : public QObject {
    Q_OBJECT
public:
    explicit TextFormatControls(QWidget *owner);

    // The editor the controls act on (may change; null detaches).
    void setEditor(QTextEdit *editor);
    QTextEdit *editor() const { return m_editor; }

    QFontComboBox *fontNameBox() const { return m_fontName; }
    QComboBox *fontSizeBox() const { return m_fontSize; }
    QToolButton *colorButton() const { return m_color; }
    QAction *boldAction() const { return m_bold; }
    QAction *italicAction() const { return m_italic; }
    QAction *underlineAction() const { return m_underline; }
    QAction *alignLeftAction() const { return m_left; }
    QAction *alignCenterAction() const { return m_center; }
    QAction *alignRightAction() const { return m_right; }
    QAction *bulletsAction() const { return m_bullets; }
    QList<QAction *> styleActions() const { return {m_bold, m_italic, m_underline}; }
    QList<QAction *> alignmentActions() const { return {m_left, m_center, m_right}; }

    // Sets the selection's size from text: a whole number of points from 1 to 1638. Anything else
    // is refused with a message and the box shows the selection's size again; returns whether set.
    bool applyFontSize(const QString &text);
    void applyFontName(const QString &family);
    void applyColor(const QColor &color);   // an invalid colour means automatic
    // Brings the controls in line with the editor's selection.
    void updateControls();

    // Where no person can answer (tests): the colour to take instead of the colour dialog.
    std::function<QColor(const QColor &current)> chooseColor;

signals:
    void sizeRefused(const QString &text);

private:
    void mergeFormat(const QTextCharFormat &format);
    void setAlignment(Qt::Alignment alignment);
    void setBullets(bool on);

    QPointer<QTextEdit> m_editor;
    QList<QMetaObject::Connection> m_editorConnections;
    bool m_updating = false;
    QFontComboBox *m_fontName;
    QComboBox *m_fontSize;
    QToolButton *m_color;
    QAction *m_bold, *m_italic, *m_underline, *m_left, *m_center, *m_right, *m_bullets;
    QActionGroup *m_alignment;
};

} // namespace parvela::ui
