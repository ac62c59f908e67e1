// The one Qt application object of the test executable: the control's socket
// and the servers need an event loop, and Qt allows a single application.
#pragma once

#include <QCoreApplication>

QCoreApplication& testApplication();

// Members of a fixture that need the application derive from this first, so
// the application exists before they are made.
struct WithTestApplication {
    WithTestApplication() { testApplication(); }
};
