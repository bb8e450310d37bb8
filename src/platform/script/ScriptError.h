#pragma once

#include <QString>
#include "platform/system/ShownFailure.h"

namespace parvela::script {

// A place in a script's text, counted from 1; 0 means "not known".
struct SourcePos {
    int line = 0;
    int col = 0;
};

// An error of a script: found while compiling it, or raised while it runs (by `raise`, by a
// routine of the library or a host object). A script's try..except catches the latter.
class ScriptError : public system::ShownFailure {
public:
    ScriptError(const QString &message, SourcePos pos = {});

    SourcePos pos() const { return m_pos; }
    bool hasPos() const { return m_pos.line > 0; }
    void setPosIfUnknown(SourcePos pos);
    // "line:col", as compile errors are reported.
    QString positionText() const;
    // "message: line:col", or the message alone when the position is not known.
    QString fullText() const;

private:
    SourcePos m_pos;
};

// Ends a run and cannot be caught by the script: the instruction budget is spent, or the nesting
// of calls and statements went too deep.
class ScriptAbort : public ScriptError {
public:
    using ScriptError::ScriptError;
};

} // namespace parvela::script

namespace parvela::script {
// The interpreter's own messages are Spanish and go through the application's translation.
QString scriptMessage(const char *spanish);
} // namespace parvela::script
