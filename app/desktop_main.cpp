#include "batch_run.h"
#include "command_line.h"
#include "widgets/controls.h"
#include "windows/main_window.h"
#include "simulation/simulation_state.h"
#include "plot/figure.h"
#include "standard_streams.h"
#include "study_batch.h"
#include "files/whole_file.h"

#include <QCoreApplication>
#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The messages of a window that cannot open and of a bad argument, translated in the context rlc::Main.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Main)
};

constexpr int kFailed = 1;
constexpr int kBadArgument = 2;

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A window needs a window system: one named by Qt's platform, an X display or a Wayland one.
bool DisplayNamed() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

QtMessageHandler g_qtHandler = nullptr;

// A platform that cannot be reached ends the program with a message of its own, not with an abort.
void OnPlatformMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (g_qtHandler)
            g_qtHandler(type, context, message);
        return;
    }
    rlc::PrintError(Tr::tr("rlc_circuit: lo schermo non risponde e la finestra non si può aprire; --calcola e "
                           "--grafico funzionano anche senza schermo.\n"));
    std::_Exit(kFailed);
}

} // namespace

int main(int argc, char* argv[])
{
    rlc::HoldStandardDescriptors();
    // Before any file is written: a signal removes the temporary of a write under way.
    rlc::InstallInterruptCleanup();
    // The arguments are read before any window system is asked for, so that --help needs no display; file names and
    // field texts keep the very bytes of argv.
    const rlc::CommandLine commandLine = [&] {
        QCoreApplication core(argc, argv);
        rlc::InstallItalianQtTranslations();
        QList<QByteArray> arguments;
        for (int k = 0; k < argc; ++k)
            arguments << QByteArray(argv[k]);
        return rlc::ParseCommandLine(arguments);
    }();
    if (!commandLine.error.isEmpty()) {
        rlc::PrintError(QStringLiteral("rlc_circuit: ") + commandLine.error + QLatin1Char('\n') + commandLine.usage +
                        Tr::tr("\nL'elenco delle opzioni: rlc_circuit --help\n"));
        return rlc::CloseStandardOutput(kBadArgument);
    }
    switch (commandLine.action) {
    case rlc::CommandLine::Action::Help:
        rlc::PrintOut(commandLine.help);
        return rlc::CloseStandardOutput(0);
    case rlc::CommandLine::Action::Version:
        rlc::PrintOut(QStringLiteral("rlc_circuit " RLC_VERSION "\n"));
        return rlc::CloseStandardOutput(0);
    case rlc::CommandLine::Action::Batch: {
        // Qt's notes about the screenless platform (it cannot raise a window) are not the program's output.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                rlc::PrintError(message + QLatin1Char('\n'));
        });
        // A graph is drawn into the plot window's retained image, which needs widgets but no screen.
        std::unique_ptr<QCoreApplication> app;
        if (commandLine.graph || commandLine.pngFile || commandLine.svgFile || commandLine.pdfFile) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        // The study's title and notes, from --studio, --titolo and --note, head every figure.
        rlc::SetFigureHeading({QString::fromStdString(commandLine.study.title),
                               QString::fromStdString(commandLine.study.notes)});
        return rlc::CloseStandardOutput(rlc::RunBatch(commandLine));
    }
    case rlc::CommandLine::Action::SaveStudy: {
        QCoreApplication core(argc, argv);
        return rlc::CloseStandardOutput(rlc::SaveStudy(commandLine));
    }
    case rlc::CommandLine::Action::Window:
        break;
    }

    if (!DisplayNamed()) {
        rlc::PrintError(Tr::tr("rlc_circuit: non c'è uno schermo su cui aprire la finestra (DISPLAY e WAYLAND_DISPLAY "
                               "non sono impostate); --calcola e --grafico funzionano anche senza schermo.\n"));
        return rlc::CloseStandardOutput(kFailed);
    }
    g_qtHandler = qInstallMessageHandler(OnPlatformMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    QApplication::setApplicationName(Tr::tr("Circuito RLC serie"));
    QApplication::setDesktopFileName(QStringLiteral("org.example.CircuitoRLC"));
    QApplication::setWindowIcon(rlc::WindowIcon());
    rlc::InstallItalianQtTranslations();

    rlc::SimulationState state;
    rlc::MainWindow form1(state);
    // The command line read the study already (a file it could not read was a bad argument): the window shows what it
    // read rather than reading the file again.
    if (commandLine.studyFile)
        form1.study().Open(QFile::decodeName(commandLine.studyFile->name), commandLine.studyFile->study);
    if (commandLine.fieldsGiven)
        form1.SetTexts(commandLine.texts);
    form1.show();
    form1.activateWindow(); // where no window manager gives it the keyboard, as on a bare X display
    // The program ends when its last window closes, whichever window that is.
    return rlc::CloseStandardOutput(QApplication::exec());
}
