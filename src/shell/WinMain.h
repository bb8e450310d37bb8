#pragma once

// The program's whole life: the application object, the splash window, the data module, the main
// window, the access prompt, the start-up notes and the message loop. Returns the exit status: 0,
// or StartupFailedExitCode when the start-up failed (an error escaped it, or it ended the program
// because of one).
int WinMain(int argc, char *argv[]);
constexpr int StartupFailedExitCode = 1;

// The same life on an application object that already exists (the tests run it this way).
int RunApplication();

// A request to end the program, with the status to exit with. Before the message loop runs it
// keeps it from running, and nothing of the start-up after the request is done; while it runs it
// ends it.
void ApplicationTerminate(int exitCode = 0);
bool ApplicationTerminated();

// Frees the splash window if it is still there.
void FreeSplash();
