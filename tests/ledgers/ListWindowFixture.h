#pragma once

// A list window over a ledger table of the company schema, with a simple record window (the name
// in one editor, OK and Cancel), and a person who answers the record window and the messages.
#include "core/DataModuleMain.h"
#include "core/MessageDialogs.h"
#include "core/QvDBForm.h"
#include "ledgers/listwindow/QvDBFormList.h"
#include "platform/db/Database.h"
#include "platform/db/FieldBinder.h"
#include "platform/db/RecordSet.h"
#include "support/BackEnds.h"
#include "support/CompanySchema.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

namespace listfixture {

class RecordWindow : public TQvDBForm {
public:
    RecordWindow(const WindowContext &context, QWidget *owner) : TQvDBForm(context, owner)
    {
        setObjectName(QStringLiteral("QvDBFormPrueba"));
        EditNombre = new QLineEdit;
        EditNombre->setObjectName(QStringLiteral("EditNombre"));
        ButtonAceptar = new QPushButton(QStringLiteral("OK"));
        ButtonAceptar->setObjectName(QStringLiteral("ButtonAceptar"));
        ButtonCancelar = new QPushButton(QStringLiteral("Cancel"));
        ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
        dxLayoutControl->addItem(QStringLiteral("ItemNombre"), QStringLiteral("Nombre:"), EditNombre);
        dxLayoutControl->addItem(QStringLiteral("ItemAceptar"), QString(), ButtonAceptar);
        dxLayoutControl->addItem(QStringLiteral("ItemCancelar"), QString(), ButtonCancelar);
        connect(ButtonAceptar, &QPushButton::clicked, this, &QDialog::accept);
        connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    }
    void bindTo(parvela::db::RecordSet &set, const QString &field)
    {
        binder = std::make_unique<parvela::db::FieldBinder>(set);
        binder->bind(EditNombre, field);
    }
    QLineEdit *EditNombre;
    QPushButton *ButtonAceptar;
    QPushButton *ButtonCancelar;
    std::unique_ptr<parvela::db::FieldBinder> binder;

protected:
    void FormShow() override
    {
        TQvDBForm::FormShow();
        binder->refresh();
    }
};

// A concrete list as the ledgers make them. othersTakeKeys: how many of the keys it makes after a
// refusal another user takes first (such a user cannot be driven between two attempts of one save,
// so the row goes in through the list's own connection just before the attempt).
class TestList : public TQvDBFormList {
public:
    TestList(const WindowContext &context, const QString &table, const QString &key, const QString &nameField,
             const QString &initialKey, QWidget *owner = nullptr)
        : TQvDBFormList(context, owner)
    {
        setObjectName(QStringLiteral("QvDBFormListPrueba"));
        MainTable = table;
        KeyFieldName = key;
        InitialKey = initialKey;
        RecordNoun = QStringLiteral("registro");
        MasterSql = QStringLiteral("SELECT * FROM %1\nORDER BY %2\n").arg(table, key);
        EditSql = QStringLiteral("SELECT * FROM %1\n").arg(table);
        auto *window = new RecordWindow(context, this);
        window->MainTable = table;
        RecordForm = window;
        BindRecordFormDataSources();
        window->bindTo(*ClientDataSetMaster, nameField);
        SetTitle(QStringLiteral("Prueba"));
    }
    RecordWindow &window() const { return *static_cast<RecordWindow *>(RecordForm); }
    void takeKey(const QString &key) const
    {
        Connection().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(MainTable, KeyFieldName), {key});
    }
    int othersTakeKeys = 0;

protected:
    QString RegeneratedKey(const QString &refusedKey) override
    {
        const QString key = TQvDBFormList::RegeneratedKey(refusedKey);
        if (othersTakeKeys > 0 && !key.isEmpty()) {
            --othersTakeKeys;
            takeKey(key);
        }
        return key;
    }
};

// What the person does at each show of the record window: types a name and presses OK, or presses
// Cancel (a null name). Messages are noted and answered: No to the question, OK to the rest.
struct Person {
    QStringList names;
    std::function<void(int show)> beforeOk;
    int shows = 0;
    QStringList messages;
    std::optional<parvela::system::HookOverride<MessageDlgAnswerer>> answers;

    void attendTo(TestList &list)
    {
        answers.emplace(MessageDlgAnswererHook(), [this](QMessageBox &dialog) {
            messages << dialog.text();
            return int(dialog.standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok);
        });
        list.RecordFormRunner = [this](TQvDBForm &form) {
            auto &window = static_cast<RecordWindow &>(form);
            window.show();
            const int show = shows++;
            if (show >= names.size() || names[show].isNull()) {
                window.ButtonCancelar->click();
                return window.result();
            }
            window.EditNombre->selectAll();
            QTest::keyClicks(window.EditNombre, names[show]);
            if (beforeOk)
                beforeOk(show);
            window.ButtonAceptar->click();
            return window.result();
        };
    }
};

// The company database on the current back end, the data module over it and a data folder.
struct Company {
    Company()
    {
        parvela::testing::loadCompanySchema(scratch.database());
        module = std::make_unique<TDataModuleMain>();
        module->setConnection(&scratch.database());
        module->setDataDir(folder.path());
        DataModuleMain = module.get();
    }
    ~Company() { DataModuleMain = nullptr; }
    // What the windows of these tests are built with.
    WindowContext context() { return {&db(), nullptr, folder.path(), nullptr, module.get()}; }
    parvela::db::Database &db() { return scratch.database(); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }

    parvela::testing::ScratchDatabase scratch{parvela::testing::currentBackEnd(), "list"};
    QTemporaryDir folder;
    std::unique_ptr<TDataModuleMain> module;
};

} // namespace listfixture
