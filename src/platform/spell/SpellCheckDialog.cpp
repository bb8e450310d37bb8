/*
 * Dialog that walks through the misspelled words of a line edit, plain-text edit or rich-text
 * edit, one word at a time. `findNext` asks the checker for the misspellings of the whole current
 * text and shows the first one that starts at or after `m_from`, with its suggestions. Change,
 * Ignore, Ignore all and Add each act on that word, and ignoring once or changing also move
 * `m_from` past it. Each of these then calls `advance`, which searches again and accepts the
 * dialog once no word is left. The constructor already runs the first search, which
 * `hasMisspellings` uses to probe without showing the dialog.
 */
#include "platform/spell/SpellCheckDialog.h"
#include "platform/ui/FailureBox.h"

#include "platform/spell/SpellChecker.h"
#include "platform/text/Translate.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace parvela::spell {

namespace {
// Labels are passed through the program's translation as UTF-8 source text.
QString translated(const char *text)
{
    return text::translate(QString::fromUtf8(text));
}
} // namespace

SpellCheckDialog::SpellCheckDialog(QWidget *editor, SpellChecker *checker, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_checker(checker)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(translated("Ortografía"));
    m_wordLabel = new QLabel(this);
    m_replacement = new QLineEdit(this);
    m_suggestions = new QListWidget(this);
    auto *changeButton = new QPushButton(translated("Cambiar"), this);
    auto *ignoreButton = new QPushButton(translated("Omitir"), this);
    auto *ignoreAllButton = new QPushButton(translated("Omitir todas"), this);
    auto *addButton = new QPushButton(translated("Añadir"), this);
    auto *closeButton = new QPushButton(translated("Cerrar"), this);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(translated("No está en el diccionario:"), this), 0, 0);
    layout->addWidget(m_wordLabel, 0, 1);
    layout->addWidget(new QLabel(translated("Cambiar a:"), this), 1, 0);
    layout->addWidget(m_replacement, 1, 1);
    layout->addWidget(m_suggestions, 2, 0, 5, 2);
    layout->addWidget(changeButton, 0, 2);
    layout->addWidget(ignoreButton, 1, 2);
    layout->addWidget(ignoreAllButton, 2, 2);
    layout->addWidget(addButton, 3, 2);
    layout->addWidget(closeButton, 4, 2);
    connect(changeButton, &QPushButton::clicked, this, &SpellCheckDialog::changeToSelected);
    connect(ignoreButton, &QPushButton::clicked, this, &SpellCheckDialog::ignoreOnce);
    connect(ignoreAllButton, &QPushButton::clicked, this, &SpellCheckDialog::ignoreAll);
    connect(addButton, &QPushButton::clicked, this, &SpellCheckDialog::addToDictionary);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Picking a suggestion copies it into the replacement field, which Change then uses; the user
    // may still edit it.
    connect(m_suggestions, &QListWidget::currentTextChanged, m_replacement, &QLineEdit::setText);
    findNext();
}

bool SpellCheckDialog::hasMisspellings(QWidget *editor, SpellChecker *checker)
{
    // The probe is never shown; its constructor has already searched, so a non-empty current word
    // means at least one misspelling.
    SpellCheckDialog probe(editor, checker);
    return !probe.currentWord().isEmpty();
}

QString SpellCheckDialog::editorText() const
{
    // Only these three editor kinds are read; any other widget, or a destroyed one, gives empty
    // text and so no misspellings.
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_editor.data()))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(m_editor.data()))
        return rich->toPlainText();
    return {};
}

void SpellCheckDialog::replaceInEditor(int start, int length, const QString &replacement)
{
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data())) {
        QString text = line->text();
        // A line edit has no document, so its whole text is rebuilt with the word replaced and set
        // back.
        line->setText(text.replace(start, length, replacement));
        return;
    }
    QTextDocument *document = nullptr;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_editor.data()))
        document = plain->document();
    else if (auto *rich = qobject_cast<QTextEdit *>(m_editor.data()))
        document = rich->document();
    if (!document)
        return;
    // A cursor spanning the word replaces it in the document without touching the rest of the
    // text.
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
}

void SpellCheckDialog::findNext()
{
    m_word.clear();
    m_start = -1;
    m_suggestions->clear();
    m_replacement->clear();
    if (m_checker) {
        const QString text = editorText();
        // The whole text is checked again on every search, so positions reflect earlier changes;
        // earlier misspellings are skipped by their start offset.
        for (const auto &[start, length] : m_checker->misspellings(text)) {
            if (start < m_from)
                continue;
            m_start = start;
            m_word = text.mid(start, length);
            break;
        }
    }
    m_wordLabel->setText(m_word);
    if (m_word.isEmpty())
        return;
    // Suggestions are filled only for a word that was found, and the first one is selected, which
    // also fills the replacement field.
    m_suggestions->addItems(m_checker->suggestions(m_word));
    if (m_suggestions->count() > 0)
        m_suggestions->setCurrentRow(0);
}

QStringList SpellCheckDialog::currentSuggestions() const
{
    QStringList list;
    for (int i = 0; i < m_suggestions->count(); ++i)
        list << m_suggestions->item(i)->text();
    return list;
}

void SpellCheckDialog::change(const QString &replacement)
{
    if (m_word.isEmpty())
        return;
    replaceInEditor(m_start, int(m_word.size()), replacement);
    // The next search starts just after the inserted text, so the replacement is not checked
    // again. A word at 10 changed to a 5-letter word gives 15.
    m_from = m_start + int(replacement.size());
    advance();
}

void SpellCheckDialog::changeToSelected()
{
    change(m_replacement->text());
}

void SpellCheckDialog::ignoreOnce()
{
    if (m_word.isEmpty())
        return;
    m_from = m_start + int(m_word.size());
    advance();
}

void SpellCheckDialog::ignoreAll()
{
    // `m_from` is not moved here, so the next search starts at the same place and finds this word
    // again unless the checker now leaves it out.
    if (m_checker && !m_word.isEmpty())
        m_checker->ignore(m_word);
    advance();
}

void SpellCheckDialog::addToDictionary()
{
    if (m_checker && !m_word.isEmpty()) {
        // A failure while saving the word is shown to the user instead of leaving the slot, and
        // the dialog still moves on.
        ui::runShowingFailures(this, [&] { m_checker->addToUserDictionary(m_word); });
    }
    advance();
}

void SpellCheckDialog::advance()
{
    findNext();
    // When no misspelling remains, the dialog closes as accepted.
    if (m_word.isEmpty())
        accept();
}

} // namespace parvela::spell
