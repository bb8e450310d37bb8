// The mail composer driven offscreen as a person would: its two views never lose text, the table
// dialog makes a table, a picture inserted in the design view leaves inside the mail, and a document
// that cannot be opened or saved is told about, the earlier file kept.
#include "core/MessageDialogs.h"
#include "core/SettingsAccess.h"
#include "mail/FormEmail.h"
#include "mail/SendMail.h"
#include "platform/html/HtmlEditor.h"
#include "platform/ui/RibbonBar.h"
#include "support/FullDisk.h"
#include "support/SmtpTestServer.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QMessageBox>
#include <QTextFrame>
#include <QTextTable>
#include <QTextEdit>
#include <QTimer>

using parvela::test::SmtpTestServer;

// Drives TFormEmail offscreen. Modal dialogs are handled by timers that act once a modal window
// shows, and message boxes by the replaced answerer.
class TestFormEmail : public QObject {
    Q_OBJECT
private slots:
    void plainBodyIsEditedAsSource();
    void sourceEditsAreNeverDropped();
    void importanceButtonsExcludeEachOther();
    void addressBookItems();
    void tableDialogMakesATable();
    void deletingARowKeepsTheCaretsColumn();
    void escapeAsksBeforeDroppingWhatWasTyped();
    void captionsAreNotCut();
    void pictureLeavesAsARelatedPart();
    void wrongPasswordIsToldAndNothingTypedIsLost();
    void documentFailuresAreToldAndKeepTheFile();

private:
    // A draft with only the recipient and the body set, the rest default.
    static MailDraft htmlDraft(const QString &body);
    // Arms a polling timer before an action that opens a modal window, since that window's own
    // event loop blocks the caller until it closes.
    static void whenModal(const std::function<void(QWidget *)> &act, QWidget *which = nullptr);
};

MailDraft TestFormEmail::htmlDraft(const QString &body)
{
    MailDraft draft;
    draft.to = QStringLiteral("ana@x.example");
    draft.body = body;
    return draft;
}

// Acts on the next modal window (or on `which` when given) as soon as it shows.
void TestFormEmail::whenModal(const std::function<void(QWidget *)> &act, QWidget *which)
{
    // The timer has no parent. It removes itself once it has acted and keeps polling until then.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, which] {
        // With `which` given, other modal windows such as message boxes are passed over until
        // `which` itself is the active modal widget.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && (!which || modal == which)) {
            // Stopped and queued for deletion before `act` runs, so an `act` that opens another
            // modal loop cannot make this timer fire twice. deleteLater is used because this code
            // is still running inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    // Checks every 10 ms.
    poll->start(10);
}

void TestFormEmail::plainBodyIsEditedAsSource()
{
    TFormEmail composer;
    // A body with no markup opens in source mode.
    composer.fill(htmlDraft(QStringLiteral("Hola,\nsin formato")));
    QVERIFY(composer.sourceMode());
    QVERIFY(!composer.ribbon()->isPageVisible(TFormEmail::HomePage));
    // In source mode the home page is hidden, and the source page takes the title "Inicio".
    QCOMPARE(composer.ribbon()->pageTitle(TFormEmail::SourcePage), QStringLiteral("Inicio"));
    // Printing is disabled while the body is edited as source.
    QVERIFY(!composer.findChild<QAction *>(QStringLiteral("dxBarButtonImprimir"))->isEnabled());
    composer.findChild<QPlainTextEdit *>(QStringLiteral("cxMemoHTML"))->appendPlainText(QStringLiteral("añadido"));
    // The appended line comes after a newline, so the draft's body is exactly the memo's text.
    QCOMPARE(composer.draft().body, QStringLiteral("Hola,\nsin formato\nañadido"));

    // An empty body is a new formatted document.
    TFormEmail empty;
    // An empty body starts in design mode with the home page shown.
    empty.fill(htmlDraft(QString()));
    QVERIFY(!empty.sourceMode());
    QVERIFY(empty.ribbon()->isPageVisible(TFormEmail::HomePage));
}

void TestFormEmail::sourceEditsAreNeverDropped()
{
    TFormEmail composer;
    // A body with HTML markup opens in design mode, not source mode.
    composer.fill(htmlDraft(QStringLiteral("<HTML><BODY><p>Información €</p></BODY></HTML>")));
    QVERIFY(!composer.sourceMode());
    auto *memo = composer.findChild<QPlainTextEdit *>(QStringLiteral("cxMemoHTML"));
    parvela::ui::RibbonBar *ribbon = composer.ribbon();

    // Design -> source -> design keeps the text.
    ribbon->setCurrentPage(TFormEmail::SourcePage);
    // The non-ASCII text survives the move from the design view into the source memo.
    QVERIFY(memo->toPlainText().contains(QStringLiteral("Información €")));
    ribbon->setCurrentPage(TFormEmail::HomePage);
    // Back in design, the draft's body still holds that text.
    QVERIFY(composer.draft().body.contains(QStringLiteral("Información €")));

    // An edit in the source survives "Enviar" straight from the source page ...
    ribbon->setCurrentPage(TFormEmail::SourcePage);
    memo->setPlainText(memo->toPlainText().replace(QStringLiteral("Información €"), QStringLiteral("Texto nuevo")));
    // The draft is read while the source page is still current, so the memo's edit must already be
    // in the body.
    QVERIFY(composer.draft().body.contains(QStringLiteral("Texto nuevo")));
    // ... and a move to another page than "Inicio".
    memo->setPlainText(memo->toPlainText().replace(QStringLiteral("Texto nuevo"), QStringLiteral("Otra vez")));
    // The table page is made visible so it can become current. Leaving the source page for it must
    // carry the edit into the design editor.
    ribbon->setPageVisible(TFormEmail::TablePage, true);
    ribbon->setCurrentPage(TFormEmail::TablePage);
    QVERIFY(composer.findChild<QTextEdit *>(QStringLiteral("CppWebBrowser1"))->toPlainText().contains(QStringLiteral("Otra vez")));
}

void TestFormEmail::importanceButtonsExcludeEachOther()
{
    TFormEmail composer;
    auto *high = composer.findChild<QAction *>(QStringLiteral("dxBarButtonImportanciaAlta"));
    auto *low = composer.findChild<QAction *>(QStringLiteral("dxBarButtonImportanciaBaja"));
    // Pressing low after high clears high. Pressing low again clears low too, so both flags end
    // false.
    high->trigger();
    low->trigger();
    QVERIFY(!composer.draft().highImportance && composer.draft().lowImportance);
    low->trigger();
    QVERIFY(!composer.draft().highImportance && !composer.draft().lowImportance);
}

void TestFormEmail::addressBookItems()
{
    TFormEmail composer;
    composer.fill(htmlDraft(QString()));
    // One entry, with an apostrophe in the name, used by the filtering checks below.
    composer.setAddressBook({{QStringLiteral("Ana O'Brien"), QStringLiteral("ana@x.example")}});
    for (const char *name : {"EditPara", "EditCC", "EditBCC"}) {
        auto *box = composer.findChild<QComboBox *>(QString::fromLatin1(name));
        // Each of the three address boxes lists the entry as "address (name)".
        QCOMPARE(box->itemText(0), QStringLiteral("ana@x.example (Ana O'Brien)"));
    }
    // Loading the address book leaves the recipient from the draft unchanged.
    QCOMPARE(composer.draft().to, QStringLiteral("ana@x.example"));
    // Typing filters the book by any part of name or address, quotes and wildcards included.
    auto *to = composer.findChild<QComboBox *>(QStringLiteral("EditPara"));
    // "o'b" and "X.EXA" each find the one entry regardless of case. "%" and "*" find nothing.
    for (const auto &[typed, found] : {std::pair{"o'b", 1}, std::pair{"X.EXA", 1}, std::pair{"%", 0}, std::pair{"*", 0}}) {
        to->completer()->setCompletionPrefix(QString::fromLatin1(typed));
        QCOMPARE(to->completer()->completionCount(), found);
    }
}

void TestFormEmail::tableDialogMakesATable()
{
    TFormEmail composer;
    composer.fill(htmlDraft(QStringLiteral("<html><body><p>Tabla:</p></body></html>")));
    composer.show();
    // Armed before the trigger, because the table dialog runs modally inside trigger() and the
    // timer fires from its event loop.
    whenModal([](QWidget *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("cxSpinEditRows"))->setValue(3);
        dialog->findChild<QSpinBox *>(QStringLiteral("cxSpinEditCols"))->setValue(4);
        // Sets 3 rows and 4 columns, then accepts the dialog.
        static_cast<QDialog *>(dialog)->accept();
    });
    composer.findChild<QAction *>(QStringLiteral("dxBarButtonTabla"))->trigger();
    QVERIFY(composer.ribbon()->isPageVisible(TFormEmail::TablePage));
    QCOMPARE(composer.ribbon()->currentPage(), int(TFormEmail::TablePage));
    QVERIFY(composer.editor().hasSelectedTable());
    // The caret leaving the table hides its page and goes back to "Inicio".
    auto *design = composer.findChild<QTextEdit *>(QStringLiteral("CppWebBrowser1"));
    // The start of the document is the "Tabla:" paragraph, outside the table.
    design->moveCursor(QTextCursor::Start);
    QVERIFY(!composer.ribbon()->isPageVisible(TFormEmail::TablePage));
    QCOMPARE(composer.ribbon()->currentPage(), int(TFormEmail::HomePage));
    const QString body = composer.draft().body;
    // 3 rows of 4 cells give 3 "<tr>" and 12 cells. "<td" is counted without the closing bracket
    // so that cells with attributes count too.
    QCOMPARE(body.count(QStringLiteral("<tr>")), 3);
    QCOMPARE(body.count(QStringLiteral("<td")), 12);
    // The body names a family that mail readers show as sans, not the desktop's own name for it.
    QVERIFY2(body.contains(QStringLiteral("<body style=\" font-family:Arial, Helvetica, sans-serif;")), qPrintable(body.left(600)));
}

// After "Eliminar fila actual" the caret stays in its column, so that "Eliminar columna actual"
// then removes the column the person was in.
void TestFormEmail::deletingARowKeepsTheCaretsColumn()
{
    TFormEmail composer;
    composer.fill(htmlDraft(QStringLiteral("<html><body><table><tr><td>a0</td><td>b0</td><td>c0</td></tr>"
                                           "<tr><td>a1</td><td>b1</td><td>c1</td></tr><tr><td>a2</td><td>b2</td><td>c2</td></tr>"
                                           "</table></body></html>")));
    composer.show();
    auto *design = composer.findChild<QTextEdit *>(QStringLiteral("CppWebBrowser1"));
    QTextTable *table = nullptr;
    // Keeps the first child frame that is a table. The body holds only one.
    for (QTextFrame *frame : design->document()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    // The caret is put in cell b1, row 1, column 1.
    design->setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    composer.findChild<QAction *>(QStringLiteral("dxBarButtonEliminarFila"))->trigger();
    const QTextTableCell cell = table->cellAt(design->textCursor());
    // After row 1 is deleted, the caret is still at row 1, column 1, which now holds b2.
    QCOMPARE(cell.row(), 1);
    QCOMPARE(cell.column(), 1);
    composer.findChild<QAction *>(QStringLiteral("dxBarButtonEliminarColumna"))->trigger();
    const QString plain = design->toPlainText();
    // Deleting column 1 removes b0 and b2, and the earlier row deletion removed a1. a0 and c2
    // remain.
    QVERIFY2(plain.contains(QStringLiteral("a0")) && plain.contains(QStringLiteral("c2")) && !plain.contains(QStringLiteral("b0"))
                 && !plain.contains(QStringLiteral("a1")),
             qPrintable(plain));
}

// With a larger desktop font the ribbon is wider than the window: a large button keeps its whole
// caption all the same.
void TestFormEmail::captionsAreNotCut()
{
    const QFont before = QApplication::font();
    QFont larger = before;
    // 11 points makes the ribbon wider than the window, as the comment above describes.
    larger.setPointSize(11);
    QApplication::setFont(larger);
    {
        TFormEmail composer;
        composer.show();
        // Only visible large buttons, those with text under the icon, are checked.
        for (QToolButton *button : composer.findChildren<QToolButton *>()) {
            if (button->isVisible() && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
    }
    // Restores the application font so later tests use the default size.
    QApplication::setFont(before);
}

// Escape drops nothing typed without asking; an untouched mail closes at once.
void TestFormEmail::escapeAsksBeforeDroppingWhatWasTyped()
{
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // The lambda reads `answer` at each question, so changing it later in the test changes the
    // next reply.
    const auto answers = MessageDlgAnswererHook().replaceFor([&](QMessageBox &) {
        ++asked;
        return int(answer);
    });
    TFormEmail composer;
    composer.fill(htmlDraft(QStringLiteral("<html><body><p>Hola</p></body></html>")));
    composer.show();
    // Nothing was typed, so Escape closes at once and the answerer is never called.
    QTest::keyClick(&composer, Qt::Key_Escape);
    QCOMPARE(asked, 0);
    QVERIFY(!composer.isVisible());

    composer.show();
    composer.findChild<QLineEdit *>(QStringLiteral("EditAsunto"))->setText(QStringLiteral("Escrito a mano"));
    // After a subject is typed, Escape asks. The reply No keeps the window open with the text
    // unchanged.
    QTest::keyClick(composer.findChild<QLineEdit *>(QStringLiteral("EditAsunto")), Qt::Key_Escape);
    QCOMPARE(asked, 1);
    QVERIFY(composer.isVisible());
    QCOMPARE(composer.findChild<QLineEdit *>(QStringLiteral("EditAsunto"))->text(), QStringLiteral("Escrito a mano"));
    // With Yes, the next Escape closes the window after asking a second time.
    answer = QMessageBox::Yes;
    QTest::keyClick(&composer, Qt::Key_Escape);
    QCOMPARE(asked, 2);
    QVERIFY(!composer.isVisible());
}

void TestFormEmail::pictureLeavesAsARelatedPart()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("firma.png"));
    // A 6x6 picture saved as PNG. The test fails if the temporary folder cannot take it.
    QImage picture(6, 6, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(file));
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    QVERIFY(server.isRunning());
    // The mail settings point to the local test server on its port, with plain SMTP.
    const QHash<QString, QVariant> settings{{"SMTPServidor", "127.0.0.1"}, {"SMTPPuerto", server.port()},
                                            {"SMTPEmail", "oficina@parvela.example"}};
    const auto settingsSource = SettingsSourceHook().replaceFor([&settings](const QString &column) { return settings.value(column); });
    // Any message box is logged and answered Ok, so an unexpected failure is seen in the output
    // instead of blocking.
    const auto answers = MessageDlgAnswererHook().replaceFor([](QMessageBox &dialog) {
        qWarning() << dialog.text();
        return int(QMessageBox::Ok);
    });

    MailEnvironment environment;
    // SendMail builds its composer through this factory. The timer armed here acts once that
    // composer is modal: it inserts the picture in the design view and presses cxButton1, the send
    // button.
    environment.composer = [&file] {
        auto composer = std::make_unique<TFormEmail>();
        whenModal([composer = composer.get(), &file](QWidget *) {
            composer->editor().execCommand(QStringLiteral("InsertImage"), file);
            composer->findChild<QPushButton *>(QStringLiteral("cxButton1"))->click();
        });
        return composer;
    };
    MailRequest request;
    request.to = QStringLiteral("ana@x.example");
    request.subject = QStringLiteral("Con imagen");
    request.body = QStringLiteral("<html><body><p>Mire:</p></body></html>");
    SendMail(request, environment);

    // Exactly one mail reached the server.
    QCOMPARE(server.receivedCount(), 1);
    const QJsonObject alternative = server.describe(1).value(QStringLiteral("body")).toObject();
    // The second part of the top-level body must be multipart/related. Its second part is the PNG
    // and its first part is the HTML.
    const QJsonObject related = alternative.value(QStringLiteral("parts")).toArray().at(1).toObject();
    QCOMPARE(related.value(QStringLiteral("type")).toString(), QStringLiteral("multipart/related"));
    const QJsonObject image = related.value(QStringLiteral("parts")).toArray().at(1).toObject();
    QCOMPARE(image.value(QStringLiteral("type")).toString(), QStringLiteral("image/png"));
    // The picture's Content-ID without its angle brackets must appear as "cid:<id>" in the HTML,
    // so the img tag points at the attached part.
    const QString cid = image.value(QStringLiteral("cid")).toString().remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    QVERIFY(related.value(QStringLiteral("parts")).toArray().at(0).toObject().value(QStringLiteral("text")).toString().contains(
        QStringLiteral("cid:") + cid));
}

void TestFormEmail::wrongPasswordIsToldAndNothingTypedIsLost()
{
    // The server wants STARTTLS and the password "buena", while the settings give "mala", so the
    // login is refused.
    SmtpTestServer server(SmtpTestServer::Mode::StartTls, QStringLiteral("usuario"), QStringLiteral("buena"));
    QVERIFY(server.isRunning());
    const QHash<QString, QVariant> settings{{"SMTPServidor", "127.0.0.1"}, {"SMTPPuerto", server.port()},
                                            {"SMTPTLS", "TLS"},           {"SMTPUsuario", "usuario"},
                                            {"SMTPPassword", "mala"},     {"SMTPEmail", "oficina@parvela.example"}};
    const auto settingsSource = SettingsSourceHook().replaceFor([&settings](const QString &column) { return settings.value(column); });
    QStringList told;
    const auto answers = MessageDlgAnswererHook().replaceFor([&told](QMessageBox &dialog) {
        told << dialog.text();
        // Answers Yes when the box offers Yes, which is the question about closing with typed
        // text, and Ok otherwise.
        return int(dialog.standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok);
    });
    QString subjectShownAgain;
    MailEnvironment environment;
    // The test certificate authority is trusted, so TLS completes and the failure comes from the
    // password.
    environment.trustedCertificates = parvela::test::testCertificates().authority;
    environment.composer = [&subjectShownAgain] {
        auto composer = std::make_unique<TFormEmail>();
        TFormEmail *window = composer.get();
        // The person writes a subject and sends; told why it failed, finds the window as it was.
        whenModal([window, &subjectShownAgain](QWidget *) {
            window->findChild<QLineEdit *>(QStringLiteral("EditAsunto"))->setText(QStringLiteral("Escrito a mano"));
            QTimer::singleShot(0, window, [window, &subjectShownAgain] {
                whenModal([window, &subjectShownAgain](QWidget *) {
                    subjectShownAgain = window->findChild<QLineEdit *>(QStringLiteral("EditAsunto"))->text();
                    // Rejecting the window with typed text raises the close question, which the
                    // answerer accepts with Yes.
                    window->reject();
                }, window);
            });
            window->findChild<QPushButton *>(QStringLiteral("cxButton1"))->click();
        });
        return composer;
    };
    MailRequest request;
    request.to = QStringLiteral("ana@x.example");
    SendMail(request, environment);

    // Nothing arrives at the server.
    QCOMPARE(server.receivedCount(), 0);
    QCOMPARE(told.size(), 2);  // the refusal, then whether to close without sending what was typed
    // The server's refusal code 535 appears in the first message.
    QVERIFY2(told.first().contains(QStringLiteral("535")), qPrintable(told.first()));
    QCOMPARE(subjectShownAgain, QStringLiteral("Escrito a mano"));
}

void TestFormEmail::documentFailuresAreToldAndKeepTheFile()
{
    QStringList told;
    const auto answers = MessageDlgAnswererHook().replaceFor([&told](QMessageBox &dialog) {
        told << dialog.text();
        return int(QMessageBox::Ok);
    });
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("carta.html"));
    TFormEmail composer;
    // The text is long enough that saving it needs more room than the full disk leaves.
    composer.fill(htmlDraft(QStringLiteral("<html><body><p>Primera carta, bastante larga para no caber en un disco lleno</p></body></html>")));
    // The first save succeeds and its bytes are kept for comparison after the failed save.
    QVERIFY(composer.saveDocumentFile(file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray first = saved.readAll();
    saved.close();
    QVERIFY(first.contains("Primera carta"));

    composer.fill(htmlDraft(QStringLiteral("<html><body><p>Segunda</p></body></html>")));
    {
        // The disk is full only inside this block, and the second save fails within it.
        const parvela::testing::DiskFull full;
        QVERIFY(!composer.saveDocumentFile(file));
    }
    // One message naming the file is shown.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("carta.html")), qPrintable(told.first()));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file still holds the first save's bytes.
    QCOMPARE(saved.readAll(), first);
    saved.close();
    // Only carta.html remains in the folder, so the failed save left no other file behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("carta.html")});

    // A file that cannot be read is told about and the document stays.
    QVERIFY(!composer.openDocumentFile(folder.filePath(QStringLiteral("no-existe.html"))));
    // A file that does not exist adds a second message, and the draft still holds the second
    // letter.
    QCOMPARE(told.size(), 2);
    QVERIFY(composer.draft().body.contains(QStringLiteral("Segunda")));
    // The saved file opens and replaces the body with the first letter's text.
    QVERIFY(composer.openDocumentFile(file));
    QVERIFY(composer.draft().body.contains(QStringLiteral("Primera carta")));
}

QTEST_MAIN(TestFormEmail)
#include "tst_formemail.moc"
