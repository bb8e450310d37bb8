#pragma once

namespace parvela::ui {

// The web engine isolates its pages in a sandbox that cannot start for the superuser (the engine
// then ends the whole program, open work and all) nor where the system offers no user namespaces.
// Called before the engine's first use, before the application object is made: where the sandbox
// cannot start, the engine is told to run without one. Returns whether the engine runs without
// its sandbox (also when the environment already said so).
bool PrepareWebEngineSandbox();

// Whether the web engine runs without its sandbox in this run.
bool WebEngineRunsWithoutSandbox();

} // namespace parvela::ui
