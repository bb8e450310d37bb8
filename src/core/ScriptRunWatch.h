#pragma once

namespace parvela::script {
class ScriptUnit;
}

// The watch over scripts that run long, for every script of the global script unit (window scripts
// and report templates alike): after a few seconds of one run the person is asked whether to stop
// it; "Sí" stops it with a script error, "No" lets it go on and asks again as long again later.
// Statements from the company's data (scripts' queries, templates, look-ups) get the same offer.
void InstallScriptRunWatch(parvela::script::ScriptUnit &unit);

// How long a run goes before the first question (5 s in the program; tests shorten it).
void SetScriptStopOfferDelay(int milliseconds);
