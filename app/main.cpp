#include "batch_run.h"
#include "command_line.h"
#include "controls.h"
#include "main_window.h"
#include "simulation_state.h"

#include <QCoreApplication>
#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// The texts this file shows, through Qt's translation.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Main)
};

constexpr int kBadArgument = 2;

void Print(std::FILE* stream, const QString& text) { std::fputs(text.toUtf8().constData(), stream); }

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are read before any window system is asked for, so that --help needs no display.
    const rlc::CommandLine commandLine = [&] {
        QCoreApplication core(argc, argv);
        rlc::InstallItalianQtTranslations();
        return rlc::ParseCommandLine(QCoreApplication::arguments());
    }();
    if (!commandLine.error.isEmpty()) {
        Print(stderr, QStringLiteral("rlc_circuit: ") + commandLine.error + QLatin1Char('\n') + commandLine.usage +
                          Tr::tr("\nL'elenco delle opzioni: rlc_circuit --help\n"));
        return kBadArgument;
    }
    switch (commandLine.action) {
    case rlc::CommandLine::Action::Help:
        Print(stdout, commandLine.help);
        return 0;
    case rlc::CommandLine::Action::Version:
        Print(stdout, QStringLiteral("rlc_circuit " RLC_VERSION "\n"));
        return 0;
    case rlc::CommandLine::Action::Batch: {
        // Qt's notes about the screenless platform (it cannot raise a window) are not the program's output.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                Print(stderr, message + QLatin1Char('\n'));
        });
        // A graph is drawn into the plot window's retained image, which needs widgets but no screen.
        std::unique_ptr<QCoreApplication> app;
        if (commandLine.graph || !commandLine.pngFile.isEmpty() || !commandLine.svgFile.isEmpty()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        return rlc::RunBatch(commandLine);
    }
    case rlc::CommandLine::Action::Window:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(Tr::tr("Circuito RLC serie"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.CircuitoRLC"));
    QApplication::setWindowIcon(rlc::WindowIcon());
    rlc::InstallItalianQtTranslations();

    rlc::SimulationState state;
    rlc::MainWindow form1(state);
    if (commandLine.fieldsGiven)
        form1.SetTexts(commandLine.texts);
    form1.show();
    form1.activateWindow(); // where no window manager gives it the keyboard, as on a bare X display
    // The program ends when its last window closes, whichever window that is.
    return QApplication::exec();
}
