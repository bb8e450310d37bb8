#pragma once

#include "core/GridExportDialog.h"

#include <QIcon>
#include <QObject>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

class EditorRepository;
class QAbstractItemView;

namespace parvela::db {
class Database;
}
namespace parvela::spell {
class SpellChecker;
}
namespace parvela::ui {
class AlertWindowManager;
}

// The non-visual module every window shares: the look-up queries, the editor repository, the button
// glyphs, the spell checker, the alert windows and the entry points for reports, mail and grid
// export. One instance lives for the whole run.
class TDataModuleMain : public QObject {
    Q_OBJECT
public:
    explicit TDataModuleMain(QObject *parent = nullptr);
    ~TDataModuleMain() override;

    // The company database the queries run on and the data folder: the main window's, unless set
    // here in their place.
    void setConnection(parvela::db::Database *connection) { m_connection = connection; }
    parvela::db::Database *connection() const;
    void setDataDir(const QString &dataDir) { m_dataDir = dataDir; }
    QString dataDir() const;

    // What the last script function call answered (kept for the script host).
    QVariant LastScriptResult;

    // The module's queries by component name ("QueryRemitentes", "QueryClientes", ...), their SQL
    // for the connection's engine, and an open query (QueryProvincias takes the country key).
    static QStringList queryNames();
    QString querySql(const QString &name) const;
    QSqlQuery openQuery(const QString &name, const QVariantList &params = {}) const;

    EditorRepository *cxEditRepository1;

    // Image number index of the button glyphs (0 confirms, 1 cancels, 2 searches, 3 helps).
    QIcon buttonGlyph(int index) const;

    QString LocalizeText(const QString &text) const;

    // Runs a report through a report window made for the call; the data sets are bound in order.
    void RunReportInPreview(const QString &reportFile, bool exportReport, const QString &outputFile,
                            const QString &exportKind, bool preview, const QList<QObject *> &dataSets,
                            bool printDialog);
    // Copies every plain file of the folder into INFORMES of the data folder, replacing what is
    // there; a file that cannot be copied is skipped.
    void CopyReportModels(const QString &folder);
    // Sends a mail through a report window made for the call.
    void SendMailTo(const QString &to, const QString &attachments, const QString &subject, const QString &body,
                    bool interactive);
    // Asks for a file and a format and writes the whole grid there.
    void ExportGrid(QAbstractItemView *grid);
    GridExportDialog &gridExportDialog() { return m_gridExportDialog; }

    // The F7 spelling dialog on an editor (a line edit, a plain or rich text editor).
    void CheckSpelling(QWidget *editor);

    // The spell checker: first the dictionary paths inside the data folder, then the load (in the
    // background) and the unload.
    void PrepareDictionaries(const QString &dataDir);
    void LoadDictionaries();
    void UnloadDictionaries();
    parvela::spell::SpellChecker *dxSpellChecker1() const { return m_spellChecker.get(); }

    // The alert windows of scripts and the version notice.
    parvela::ui::AlertWindowManager *dxAlertWindowManager() const { return m_alerts.get(); }
    parvela::ui::AlertWindowManager *dxAlertWindowManagerVersion() const { return m_versionAlerts.get(); }
    // The two buttons of the version notice: 1 asks the maker by mail, 0 opens its news page.
    void dxAlertWindowManagerVersionButtonClick(int buttonIndex);

    // The maker's addresses the version notice uses.
    static const QString EnquiryAddress;
    static const QString NewsPage;

private:
    parvela::db::Database *m_connection = nullptr;
    QString m_dataDir;
    GridExportDialog m_gridExportDialog;
    std::unique_ptr<parvela::spell::SpellChecker> m_spellChecker;
    std::unique_ptr<QObject> m_spellAttacher;
    std::unique_ptr<parvela::ui::AlertWindowManager> m_alerts;
    std::unique_ptr<parvela::ui::AlertWindowManager> m_versionAlerts;
};

extern TDataModuleMain *DataModuleMain;
