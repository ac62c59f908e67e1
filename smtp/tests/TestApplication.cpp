// The test executable's application object, made on first use.
#include "TestApplication.h"

QCoreApplication& testApplication() {
    static int argc = 1;
    static char name[] = "smtp_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}
