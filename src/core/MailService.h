#pragma once

#include <QString>
#include <functional>

namespace parvela::db {
class Database;
}

// One mail the program asks to send: recipients and attachments as ";"-separated texts, the
// subject and body as the caller has them (the person reviews them before anything leaves), the
// company database and the address book's SQL for the recipients' lists, and the data folder
// where the log of the last send is kept.
struct MailRequest {
    QString to;
    QString attachments;
    QString subject;
    QString body;
    bool interactive = true;
    QString addressBookSql;
    QString dataDir;
    parvela::db::Database *database = nullptr;
};

// The mail feature installs how a request is carried out; callers never see how.
using MailSenderFunction = std::function<void(const MailRequest &request)>;
void InstallMailSender(MailSenderFunction sender);

// Sends the mail through the installed sender. Callers: the data module's SendMailTo (mail links
// of record windows, the version notice) and the report window's send action, which mails its
// saved PDF with to "Email", the settings' EmailAsunto and EmailCuerpo, interactive. Without an
// installed sender the caller gets an error saying that mail is not available.
void SendMailRequest(const MailRequest &request);
