// Tests of the about box: its languages, version and memory lines, display
// time, the operating-system line, and the box itself (never shown modally).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ShellTestSupport.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/AboutInfo.h"
#include "viewer/shell/ui/frmAbout.h"

using namespace kyd::shell;
using namespace kyd::base;
using kyd::platform::MemoryStatus;
using std::string;

namespace {

// Fixed facts keep the text tests independent of the machine; the memory pairs, 452 of 1000 and
// 870 of 1000, give the 45.2 % and 87.0 % expected below.
AboutFacts sampleFacts() {
    AboutFacts facts;
    facts.exeName = "Kyd_View";
    facts.description = "Viewer";
    facts.major = 1;
    facts.minor = 7;
    facts.pltVersion = 1.07f;
    facts.processor = "2 x Some CPU (x86_64)";
    facts.osVersion = "Linux kernel 6.1.0 (x86_64), Debian GNU/Linux 12 (bookworm)";
    facts.memory = MemoryStatus{1000, 452, 1000, 870};
    return facts;
}

// Processes events until the widget is hidden or the time is up.
// A box that deletes itself on closing may be gone when this returns.
bool waitHidden(QWidget* widget, int ms) {
    // The QPointer turns null when the box deletes itself, so the loop never touches a deleted
    // widget; each processEvents call runs for at most 20 ms, letting the box's timer fire.
    QPointer<QWidget> guard(widget);
    QElapsedTimer clock;
    clock.start();
    while (guard && guard->isVisible() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !guard || !guard->isVisible();
}

frmAbout* findAboutBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<frmAbout*>(w)) return box;
    return nullptr;
}

}  // namespace

TEST(About, LanguageCodeChoosesTheTexts) {
    struct Case {
        const char* code;
        const char* caption;
        const char* version;
        const char* ok;
        const char* memory;
    };
    // The cases show that the code is matched in any case, that "nlx" still gives Dutch, and that
    // an unknown code ("DE") or an empty one falls back to English; the Polish memory line keeps
    // English words in its brackets.
    const Case cases[] = {
        {"US", "About Kyd_View", "Version 1.07 (TarvoIO 1.07)", "&OK", "Free Memory (Physical/Virtual): "},
        {"nl", "Over Kyd_View", "Versie 1.07 (TarvoIO 1.07)", "&OK", "Vrij geheugen (Fysiek/Virtueel): "},
        {"Es", "Acerca de Kyd_View", "Versi\u00f3n 1.07 (TarvoIO 1.07)", "&Aceptar", "Memoria libre (fys/virt): "},
        {"PL", "O Kyd_View", "Wersja 1.07 (TarvoIO 1.07)", "&OK", "Wolna pami\u0119\u0107 (Physical/Virtual): "},
        {"nlx", "Over Kyd_View", "Versie 1.07 (TarvoIO 1.07)", "&OK", "Vrij geheugen (Fysiek/Virtueel): "},
        {"DE", "About Kyd_View", "Version 1.07 (TarvoIO 1.07)", "&OK", "Free Memory (Physical/Virtual): "},
        {"", "About Kyd_View", "Version 1.07 (TarvoIO 1.07)", "&OK", "Free Memory (Physical/Virtual): "},
    };
    for (const Case& c : cases) {
        const AboutTexts texts = aboutTexts(c.code, sampleFacts());
        EXPECT_EQ(texts.caption, c.caption) << c.code;
        EXPECT_EQ(texts.version, c.version) << c.code;
        EXPECT_EQ(texts.ok, c.ok) << c.code;
        // Only the start is compared because the percentages follow it; freeMemoryPrefix is
        // checked after each call, so it holds the prefix of the language used last.
        EXPECT_EQ(texts.memoryFree.substr(0, string(c.memory).size()), c.memory) << c.code;
        EXPECT_EQ(freeMemoryPrefix(), c.memory) << "prefix stored for " << c.code;
    }
}

// A non-zero revision is added with four digits (12 gives 1.07.0012), the minor number always has
// two digits, the library version is shown with two decimals (2.5 gives 2.50), and no library
// version gives "?".
TEST(About, VersionLineRevisionAndLibrary) {
    AboutFacts facts = sampleFacts();
    facts.revision = 12;
    EXPECT_EQ(aboutTexts("US", facts).version, "Version 1.07.0012 (TarvoIO 1.07)");
    facts.major = 12;
    facts.revision = 0;
    facts.pltVersion = 2.5f;
    EXPECT_EQ(aboutTexts("US", facts).version, "Version 12.07 (TarvoIO 2.50)");
    facts.pltVersion.reset();
    EXPECT_EQ(aboutTexts("US", facts).version, "Version 12.07 (TarvoIO ?)");
}

TEST(About, ProgramCpuAndMemoryLines) {
    AboutFacts facts = sampleFacts();
    AboutTexts texts = aboutTexts("US", facts);
    // The bit count is the pointer size times 8, so 64 on a 64-bit build.
    EXPECT_EQ(texts.program, "Viewer (" + std::to_string(sizeof(void*) * 8) + " bits)");
    EXPECT_EQ(texts.cpuMode, "CPU: 2 x Some CPU (x86_64)\n" + facts.osVersion);
    EXPECT_EQ(texts.memoryFree, "Free Memory (Physical/Virtual): 45.2 %,  87.0 %");

    // All-zero totals give 0.0 %, not a division by zero; no memory status at all gives "?" after
    // the prefix.
    facts.memory = MemoryStatus{0, 0, 0, 0};  // nothing known: no division by zero
    EXPECT_EQ(aboutTexts("US", facts).memoryFree, "Free Memory (Physical/Virtual): 0.0 %,  0.0 %");
    facts.memory.reset();
    EXPECT_EQ(aboutTexts("NL", facts).memoryFree, "Vrij geheugen (Fysiek/Virtueel): ?");
    facts.osVersion = "No version information available";
    EXPECT_EQ(aboutTexts("US", facts).cpuMode, "CPU: 2 x Some CPU (x86_64)\nNo version information available");
}

TEST(About, DisplayTimeIsLimited) {
    // Seconds become milliseconds (2.5 gives 2500), capped at 60000 for 90 s and infinity;
    // negative, NaN and missing times give 0, which the box test below treats as no timer.
    EXPECT_EQ(aboutDisplayTime(std::nullopt), 0);
    EXPECT_EQ(aboutDisplayTime(90), 60000);
    EXPECT_EQ(aboutDisplayTime(-3), 0);
    EXPECT_EQ(aboutDisplayTime(2.5), 2500);
    EXPECT_EQ(aboutDisplayTime(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(aboutDisplayTime(std::numeric_limits<double>::infinity()), 60000);
}

TEST(About, OlderFamilyCheckNeverMatchesOnLinux) {
    EXPECT_TRUE(isOlderWindowsFamily("Windows 98 SE "));
    EXPECT_TRUE(isOlderWindowsFamily("Windows ME "));
    EXPECT_TRUE(isOlderWindowsFamily("Windows 95 OSR2 "));
    EXPECT_FALSE(isOlderWindowsFamily("Windows XP Professional Service Pack 2 (Build 2600)"));
    EXPECT_FALSE(isOlderWindowsFamily("Windows 9"));
    EXPECT_FALSE(isOlderWindowsFamily("No version information available"));
    // Only texts that begin like "Windows 95", "Windows 98" or "Windows ME" followed by more text
    // match; the texts that osVersionText builds never do, even when kernel or release names read
    // 95, 98 or ME.
    EXPECT_FALSE(isOlderWindowsFamily(funOSVersionText()));
    // Whatever the distribution and kernel call themselves.
    const kyd::platform::KernelInfo kernels[] = {{"Linux", "95", "98"}, {"ME", "ME", "ME"}, {"", "", ""}};
    for (const auto& kernel : kernels)
        for (const char* release : {"PRETTY_NAME=95\n", "PRETTY_NAME=\"ME 98\"\n", ""})
            EXPECT_FALSE(isOlderWindowsFamily(kyd::platform::osVersionText(release, kernel)))
                << kyd::platform::osVersionText(release, kernel);
}

TEST(About, CurrentFactsWithAndWithoutTheLibrary) {
    kyd::shell::test::resetShell();
    // Another test may already have initialised the library in this process, so the missing
    // version is checked only when it has not.
    if (!kyd::plt::LibraryInitialised())
        EXPECT_FALSE(currentAboutFacts().pltVersion) << "an uninitialised library is not loaded";
    ASSERT_TRUE(kyd::plt::InitLibrary(KYD_BIN_DIR, ""));
    const AboutFacts facts = currentAboutFacts();
    ASSERT_TRUE(facts.pltVersion);
    EXPECT_GT(*facts.pltVersion, 0.0f);
    EXPECT_EQ(facts.exeName, "shell_tests");
    EXPECT_EQ(facts.osVersion.rfind("Linux kernel", 0), 0u);
    EXPECT_FALSE(facts.processor.empty());
    EXPECT_TRUE(facts.memory);
    EXPECT_EQ(facts.major, KYD_VERSION_MAJOR);
}

TEST(About, BoxShowsTheTextsAndClosesByOkOrTimer) {
    kyd::shell::test::qtApp();
    const AboutTexts texts = aboutTexts("ES", sampleFacts());
    {
        frmAbout box(texts, 0);
        EXPECT_EQ(box.windowTitle().toStdString(), "Acerca de Kyd_View");
        EXPECT_EQ(box.lblAboutProgram->text().toStdString(), texts.program);
        EXPECT_EQ(box.lblAboutVersion->text().toStdString(), "Versi\u00f3n 1.07 (TarvoIO 1.07)");
        EXPECT_EQ(box.lblAboutCPUMode->text().toStdString(), texts.cpuMode);
        EXPECT_EQ(box.lblAboutMemFree->text().toStdString(), "Memoria libre (fys/virt): 45.2 %,  87.0 %");
        EXPECT_EQ(box.cmdAboutOK->text().toStdString(), "&Aceptar");
        EXPECT_FALSE(box.tmrAbout->isActive()) << "no display time: stays until OK";
        box.show();
        if (const char* grab = std::getenv("KYD_ABOUT_GRAB")) box.grab().save(QString::fromUtf8(grab));
        box.cmdAboutOK->click();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    {
        // Unlike aboutDisplayTime's seconds, the box's second argument is used as the timer
        // interval directly, in milliseconds.
        frmAbout box(texts, 30);
        EXPECT_TRUE(box.tmrAbout->isActive());
        EXPECT_EQ(box.tmrAbout->interval(), 30);
        box.show();
        EXPECT_TRUE(waitHidden(&box, 3000)) << "the timer closes the box";
    }
}

TEST(About, ShowAboutWithoutWaitingCentresAndDeletesItself) {
    kyd::shell::test::qtApp();
    kyd::shell::test::resetShell();
    // showAbout returns without waiting, so the box is looked up among the top-level widgets while
    // it is still shown.
    showAbout(nullptr, "nl", 0.05, 0);
    frmAbout* box = findAboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle().toStdString(), "Over shell_tests");
    EXPECT_EQ(box->lblAboutVersion->text().toStdString().rfind("Versie ", 0), 0u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "pointer restored";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Two pixels allow for rounding when the box is centred on the primary screen.
    EXPECT_LE(std::abs(box->geometry().center().x() - screen.center().x()), 2);
    EXPECT_EQ(freeMemoryPrefix(), "Vrij geheugen (Fysiek/Virtueel): ");
    if (const char* grab = std::getenv("KYD_ABOUT_GRAB"))
        box->grab().save(QString::fromUtf8(grab) + "-live.png");
    EXPECT_TRUE(waitHidden(box, 3000));
    // A box deleted with deleteLater is gone only after its deferred-delete event is delivered,
    // which this call forces.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(findAboutBox(), nullptr) << "deleted after closing";
}
