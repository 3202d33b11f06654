// The program as it starts: it reads the arguments and runs the commands that write only text or CSV itself, with
// the engine and Qt Core alone; a window or a figure is the desktop side's, a second program it becomes.

#include "command_line.h"
#include "files/whole_file.h"
#include "standard_streams.h"
#include "text/translations.h"
#include "text_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// The messages of a bad argument and of a desktop program that cannot start, translated in the context rlc::Main.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(rlc::Main)
};

constexpr int kFailed = 1;
constexpr int kBadArgument = 2;

// The desktop side: beside this program in the build tree, in its libexec folder once installed.
QByteArray DesktopProgram()
{
    const QString here = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir folder = QFileInfo(here).dir();
    for (const QString& candidate : {folder.filePath(QStringLiteral(RLC_DESKTOP_NAME)),
                                     folder.filePath(QStringLiteral(RLC_DESKTOP_FROM_BINDIR "/" RLC_DESKTOP_NAME))})
        if (QFileInfo(candidate).isExecutable())
            return QFile::encodeName(QDir::cleanPath(candidate));
    return QFile::encodeName(
        QDir::cleanPath(folder.filePath(QStringLiteral(RLC_DESKTOP_FROM_BINDIR "/" RLC_DESKTOP_NAME))));
}

} // namespace

int main(int argc, char* argv[])
{
    rlc::HoldStandardDescriptors();
    // Before any file is written: a signal removes the temporary of a write under way.
    rlc::InstallInterruptCleanup();
    // The arguments are read with the bytes of argv: file names and field texts keep them.
    QList<QByteArray> arguments;
    for (int k = 0; k < argc; ++k)
        arguments << QByteArray(argv[k]);
    // A computing command needs no application object and none of Qt's own texts, which cost as much as the command:
    // only the parser's messages and its help are Qt's, and they are read again below, in Italian.
    rlc::CommandLine commandLine = rlc::ParseCommandLine(arguments);
    if (commandLine.error.isEmpty())
        if (const rlc::TextCommand* command = rlc::FindTextCommand(commandLine)) {
            // Qt's notes are not the program's output.
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtCriticalMsg || type == QtFatalMsg)
                    rlc::PrintError(message + QLatin1Char('\n'));
            });
            return rlc::CloseStandardOutput(command->run(commandLine));
        }
    QCoreApplication core(argc, argv);
    rlc::InstallItalianQtTranslations();
    // Only Qt's own texts differ under the application: the arguments are read again for them alone, which come
    // before any study is read, so that a study file is read once in this process.
    if (commandLine.parserRefused || commandLine.action == rlc::CommandLine::Action::Help)
        commandLine = rlc::ParseCommandLine(arguments);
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
    default:
        break;
    }
    // The same arguments, the same descriptors and the same process: its exit status and its signals are this program's.
    const QByteArray desktop = DesktopProgram();
    ::execv(desktop.constData(), argv);
    rlc::PrintError(Tr::tr("rlc_circuit: il programma delle finestre e delle figure (%1) non si può avviare: %2.\n")
                        .arg(QFile::decodeName(desktop), rlc::SystemReason(errno)));
    return rlc::CloseStandardOutput(kFailed);
}
