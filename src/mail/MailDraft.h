#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// A mail as the person reviews it in the composer: recipients and attachments as ";"-separated
// texts (recipients may carry their name in parentheses, as the address book writes them), the
// body as HTML or plain text, and the importance and receipt buttons.
struct MailDraft {
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString attachments;
    QString body;
    bool highImportance = false;
    bool lowImportance = false;
    bool readReceipt = false;

    bool operator==(const MailDraft &) const = default;
};

// One row of the address book: a display name and an address.
struct AddressBookEntry {
    QString name;
    QString address;
};

// The window in which a mail is reviewed and written before it leaves.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // Shows the draft: an HTML body (recognised by "<html" in any case) or an empty one in the
    // design view, any other text as source.
    virtual void fill(const MailDraft &draft) = 0;
    virtual void setAddressBook(const QList<AddressBookEntry> &entries) = 0;
    // Shows the window modally; true when the person chose to send.
    virtual bool runModal() = 0;
    // What the window holds now, the body as it would be sent.
    virtual MailDraft draft() = 0;
};
using MailComposerFactory = std::function<std::unique_ptr<MailComposer>()>;

// True when a body is HTML: it holds an <html> tag, in any case.
bool IsHtmlBody(const QString &body);
