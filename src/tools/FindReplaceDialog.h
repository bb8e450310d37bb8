#pragma once

#include "tools/NotesFind.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The find dialog and, with its second box, the replace dialog of the notes pad. It only asks; the
// pad finds and replaces when told.
class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    FindReplaceDialog(bool replacing, QWidget *parent);

    QString findText() const;
    QString replaceText() const;
    FindOptions options() const;

signals:
    void findNext();
    void replaceOne();
    void replaceAll();

private:
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
};
