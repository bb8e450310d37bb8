#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace parvela::spell {

class SpellChecker;

// The spelling dialog of an editor (F7): goes through the editor's misspelled words one by one and
// offers to change the word (to a suggestion or a typed word), ignore it, ignore it for the rest of
// the run, or add it to the user dictionary. Works on line edits, plain and rich text editors.
class SpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    SpellCheckDialog(QWidget *editor, SpellChecker *checker, QWidget *parent = nullptr);

    // The word shown now, or "" when none is left.
    QString currentWord() const { return m_word; }
    QStringList currentSuggestions() const;

    // Whether the editor holds a misspelled word at all.
    static bool hasMisspellings(QWidget *editor, SpellChecker *checker);

public slots:
    void change(const QString &replacement);
    void changeToSelected();
    void ignoreOnce();
    void ignoreAll();
    void addToDictionary();

private:
    QString editorText() const;
    void replaceInEditor(int start, int length, const QString &replacement);
    void findNext();
    // On to the next misspelled word; the dialog ends when there is none.
    void advance();

    QPointer<QWidget> m_editor;
    QPointer<SpellChecker> m_checker;
    int m_from = 0;
    int m_start = -1;
    QString m_word;
    QLabel *m_wordLabel;
    QLineEdit *m_replacement;
    QListWidget *m_suggestions;
};

} // namespace parvela::spell
